#pragma once
// What the fuzz targets check after each input: the store holds values in
// [0, 1] on their steps; the saved state loads, and an input the plug-in
// refused left it as it was. A violation aborts, which the fuzzer reports.

#include <cmath>
#include <cstdlib>
#include <vector>

#include "plugin/PluginInstance.h"
#include "plugin/StateChunk.h"

inline void requireStoreInvariant(const PluginInstance& instance)
{
    for (int32_t i = 0; i < kParameterCount; ++i) {
        const double v = instance.params[i].load();
        if (!(v >= 0.0 && v <= 1.0)) std::abort();
        const int32_t steps = kParameterInfo[i].steps;
        if (steps != 0 && v * steps != std::round(v * steps)) std::abort();
    }
}

inline intptr_t VSTCALLBACK fuzzHostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The saved state as a host keeps it: the bytes effGetChunk hands out.
inline std::vector<unsigned char> savedChunk(AEffect* effect)
{
    void* data = nullptr;
    const intptr_t size = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0.0f);
    if (data == nullptr || size <= 0) std::abort();
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

// A state unlike a fresh instance's in its program, a value and its look, so
// that a refusal which resets anything shows against it.
inline void loadUnusualState(AEffect* effect)
{
    StateChunk state;
    state.program = 3;
    state.values[kCentre] = 0.3;
    state.appearance = 2;
    unsigned char bytes[kStateChunkBytes];
    writeStateChunk(state, bytes);
    if (effect->dispatcher(effect, effSetChunk, 0, kStateChunkBytes, bytes, 0.0f) != 1) std::abort();
}

// After an input: the saved state is one the plug-in itself would load, and
// an input the plug-in refused left it as it was.
inline void requireSavedState(bool taken, const std::vector<unsigned char>& before, AEffect* effect)
{
    const std::vector<unsigned char> after = savedChunk(effect);
    StateChunk readBack;
    if (!readStateChunk(after.data(), static_cast<intptr_t>(after.size()), readBack)) std::abort();
    if (!taken && after != before) std::abort();
}
