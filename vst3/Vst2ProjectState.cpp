#include "vst3/Vst2ProjectState.h"

#include "plugin/VstAbi.h"

namespace {

constexpr int32_t kHostHeaderMagic = fourCharCode('V', 's', 't', 'W');
constexpr int32_t kFileMagic = fourCharCode('C', 'c', 'n', 'K');
constexpr int32_t kChunkBankMagic = fourCharCode('F', 'B', 'C', 'h');
constexpr uint32_t kHostHeaderLeastBytes = 8;  // version and bypass
constexpr size_t kBankReservedBytes = 128;     // the current program and room for more

// Reads front to back; every read fails once the bytes run out.
struct BigEndianReader {
    const unsigned char* bytes;
    size_t size;
    size_t at = 0;

    bool word(int32_t& value)
    {
        if (size - at < 4) return false;
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w = (w << 8) | bytes[at++];
        value = static_cast<int32_t>(w);
        return true;
    }
    bool skip(size_t count)
    {
        if (size - at < count) return false;
        at += count;
        return true;
    }
};

}  // namespace

bool readVst2ProjectState(const unsigned char* bytes, size_t size, int32_t uniqueId, Vst2ProjectState& state)
{
    if (bytes == nullptr) return false;
    BigEndianReader reader{ bytes, size };
    int32_t magic = 0;
    if (!reader.word(magic)) return false;
    bool bypassed = false;
    if (magic == kHostHeaderMagic) {
        int32_t headerBytes = 0;
        int32_t version = 0;
        int32_t bypass = 0;
        if (!reader.word(headerBytes) || static_cast<uint32_t>(headerBytes) < kHostHeaderLeastBytes) return false;
        if (!reader.word(version) || !reader.word(bypass)) return false;
        if (!reader.skip(static_cast<uint32_t>(headerBytes) - kHostHeaderLeastBytes)) return false;
        bypassed = bypass != 0;
        if (!reader.word(magic)) return false;
    }
    int32_t byteSize = 0;
    int32_t bankMagic = 0;
    int32_t version = 0;
    int32_t pluginId = 0;
    int32_t pluginVersion = 0;
    int32_t programCount = 0;
    int32_t chunkBytes = 0;
    if (magic != kFileMagic || !reader.word(byteSize) || !reader.word(bankMagic) || bankMagic != kChunkBankMagic)
        return false;
    if (!reader.word(version) || !reader.word(pluginId) || pluginId != uniqueId) return false;
    if (!reader.word(pluginVersion) || !reader.word(programCount) || !reader.skip(kBankReservedBytes)) return false;
    if (!reader.word(chunkBytes) || chunkBytes <= 0 || static_cast<uint32_t>(chunkBytes) > size - reader.at) return false;
    state.chunk = bytes + reader.at;
    state.chunkBytes = static_cast<uint32_t>(chunkBytes);
    state.bypassed = bypassed;
    return true;
}
