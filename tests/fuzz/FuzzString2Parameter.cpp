// Arbitrary text for effString2Parameter on every parameter.

#include <string>

#include "tests/fuzz/FuzzInvariants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AEffect* effect = createPluginInstance(fuzzHostCallback);
    std::string text(reinterpret_cast<const char*>(data), size);  // zero-terminated by std::string
    for (int32_t index = -1; index <= kParameterCount; ++index) {
        effect->dispatcher(effect, effString2Parameter, index, 0, text.data(), 0.0f);
        char display[8];
        effect->dispatcher(effect, effGetParamDisplay, index, 0, display, 0.0f);
        if (isParameterIndex(index) && display[7] != '\0') std::abort();
    }
    requireStoreInvariant(instanceOf(effect));
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return 0;
}
