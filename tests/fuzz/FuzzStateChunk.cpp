// Arbitrary bytes and sizes handed to effSetChunk: either the chunk loads and
// the store stays valid, or it is refused and nothing changed.

#include <vector>

#include "tests/fuzz/FuzzInvariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AEffect* effect = createPluginInstance(fuzzHostCallback);
    PluginInstance& instance = instanceOf(effect);
    loadUnusualState(effect);
    const std::vector<unsigned char> before = savedChunk(effect);

    // The bytes live in a buffer of exactly their size, so a read past the
    // given size shows under AddressSanitizer.
    std::vector<uint8_t> bytes(data, data + size);
    const intptr_t loaded = effect->dispatcher(effect, effSetChunk, 0, static_cast<intptr_t>(size),
                                               bytes.empty() ? nullptr : bytes.data(), 0.0f);
    requireStoreInvariant(instance);
    requireSavedState(loaded == 1, before, effect);
    if (loaded == 1 && instance.currentProgram.load() > 4) std::abort();

    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return 0;
}
