#pragma once
// What the factory says of the plug-in, and what the build writes into the
// bundle's moduleinfo.json: one table for both.

#include <cstdint>

#include "plugin/PluginInstance.h"
#include "plugin/ProductVersion.h"
#include "vst3/Vst3Abi.h"

inline constexpr char kVst3VendorName[] = "Tamarok84 DSP";
inline constexpr char kVst3ClassName[] = "Tamarok84";
inline constexpr char kVst3ClassCategory[] = "Audio Module Class";
inline constexpr char kVst3SubCategories[] = "Fx|Filter";
inline constexpr char kVst3Version[] = TAMAROK_VERSION_TEXT;
inline constexpr char kVst3SdkVersion[] = "VST 3.7.7";

// A VST3 that replaces a VST2 plug-in takes the class ID hosts derive from
// the VST2 plug-in: the letters VST, its unique ID most significant byte
// first, then the first nine characters of its name in lower case, zeros
// where the name is shorter. Hosts then open projects saved with the VST2
// plug-in with this one. "Tamarok84 VST2" and "Tamarok84" share those nine.
struct ClassIdWords {
    uint32_t words[4];
};

constexpr ClassIdWords vst2ReplacementClassId(int32_t uniqueId, const char* name)
{
    unsigned char bytes[16] = { 'V', 'S', 'T' };
    for (int i = 0; i < 4; ++i) bytes[3 + i] = static_cast<unsigned char>(static_cast<uint32_t>(uniqueId) >> (24 - 8 * i));
    bool ended = false;
    for (int i = 0; i < 9; ++i) {
        ended = ended || name[i] == '\0';
        const char c = ended ? '\0' : name[i];
        bytes[7 + i] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    ClassIdWords id{};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b) id.words[w] = (id.words[w] << 8) | bytes[4 * w + b];
    return id;
}

inline constexpr ClassIdWords kProcessorClassIdWords = vst2ReplacementClassId(kPluginUniqueId, kVst3ClassName);
inline constexpr Vst3Uid kProcessorClassId = makeVst3Uid(kProcessorClassIdWords.words[0], kProcessorClassIdWords.words[1],
                                                         kProcessorClassIdWords.words[2], kProcessorClassIdWords.words[3]);
