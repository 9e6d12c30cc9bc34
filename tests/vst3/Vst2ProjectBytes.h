#pragma once
// The VST2 project state a host hands the VST3 that replaces the VST2
// plug-in, built for the tests: an optional 'VstW' header, then the bank
// layout around the chunk, every word big-endian. The size fields can be
// set apart from what follows them, to try the reader at its boundaries.

#include <cstdint>
#include <optional>
#include <vector>

#include "plugin/VstAbi.h"

// The ID the VST2 plug-in wrote into its projects.
inline constexpr int32_t kVst2ProjectPluginId = fourCharCode('T', 'M', 'K', '2');

struct Vst2ProjectLayout {
    bool hostHeader = false;     // a 'VstW' header first
    int32_t hostHeaderBytes = 8;  // its version and bypass; more are filled in, up to 64 in all
    int32_t bypass = 0;
    int32_t pluginId = kVst2ProjectPluginId;
    std::optional<int32_t> declaredChunkBytes = std::nullopt;  // none: the chunk's own size
};

inline std::vector<unsigned char> vst2ProjectBytes(const std::vector<unsigned char>& chunk, const Vst2ProjectLayout& layout)
{
    std::vector<unsigned char> bytes;
    const auto word = [&bytes](int32_t w) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(static_cast<uint32_t>(w) >> (24 - 8 * i)));
    };
    if (layout.hostHeader) {
        word(fourCharCode('V', 's', 't', 'W'));
        word(layout.hostHeaderBytes);
        word(1);
        word(layout.bypass);
        for (int32_t extra = 8; extra < layout.hostHeaderBytes && extra < 64; ++extra) bytes.push_back(0xEE);
    }
    word(fourCharCode('C', 'c', 'n', 'K'));
    word(static_cast<int32_t>(152 + chunk.size()));
    word(fourCharCode('F', 'B', 'C', 'h'));
    word(2);
    word(layout.pluginId);
    word(10000);
    word(1);
    bytes.insert(bytes.end(), 128, 0);
    word(layout.declaredChunkBytes.value_or(static_cast<int32_t>(chunk.size())));
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    return bytes;
}
