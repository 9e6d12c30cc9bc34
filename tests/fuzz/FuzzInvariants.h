#pragma once
// What every fuzz target checks after each input: the store holds values in
// [0, 1] on their steps. A violation aborts, which the fuzzer reports.

#include <cmath>
#include <cstdlib>

#include "plugin/PluginInstance.h"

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
