#include "plugin/StateChunk.h"

#include <cmath>
#include <cstring>

namespace {

constexpr size_t kMagicOffset = 0;
constexpr size_t kVersionOffset = 4;
constexpr size_t kProgramOffset = 8;
constexpr size_t kCountOffset = 12;
constexpr size_t kValuesOffset = 16;
constexpr size_t kAppearanceOffset = 104;
constexpr uint32_t kHighestProgram = 4;
constexpr uint32_t kHighestAppearance = 2;

void putUint32(unsigned char* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t getUint32(const unsigned char* at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return v;
}

void putDouble(unsigned char* at, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

double getDouble(const unsigned char* at)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(at[i]) << (8 * i);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

void writeStateChunk(const StateChunk& state, unsigned char (&bytes)[kStateChunkBytes])
{
    putUint32(bytes + kMagicOffset, kStateChunkMagic);
    putUint32(bytes + kVersionOffset, kStateChunkVersion);
    putUint32(bytes + kProgramOffset, static_cast<uint32_t>(state.program));
    putUint32(bytes + kCountOffset, static_cast<uint32_t>(kParameterCount));
    for (size_t i = 0; i < state.values.size(); ++i) putDouble(bytes + kValuesOffset + 8 * i, state.values[i]);
    putUint32(bytes + kAppearanceOffset, static_cast<uint32_t>(state.appearance));
}

bool readStateChunk(const void* data, intptr_t size, StateChunk& state)
{
    if (!data) return false;
    if (size != static_cast<intptr_t>(kStateChunkVersion1Bytes) && size != static_cast<intptr_t>(kStateChunkBytes))
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (getUint32(bytes + kMagicOffset) != kStateChunkMagic) return false;

    const uint32_t version = getUint32(bytes + kVersionOffset);
    uint32_t appearance = 0;
    if (version == 1) {
        if (size != static_cast<intptr_t>(kStateChunkVersion1Bytes)) return false;
    } else if (version == 2) {
        if (size != static_cast<intptr_t>(kStateChunkBytes)) return false;
        appearance = getUint32(bytes + kAppearanceOffset);
        if (appearance > kHighestAppearance) return false;
    } else {
        return false;
    }
    const uint32_t program = getUint32(bytes + kProgramOffset);
    if (program > kHighestProgram) return false;
    if (getUint32(bytes + kCountOffset) != static_cast<uint32_t>(kParameterCount)) return false;

    ParameterVector values;
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = getDouble(bytes + kValuesOffset + 8 * i);
        // Written so that NaN fails the test.
        if (!(std::isfinite(values[i]) && values[i] >= 0.0 && values[i] <= 1.0)) return false;
    }

    state.program = static_cast<int32_t>(program);
    state.values = values;
    state.appearance = static_cast<int32_t>(appearance);
    return true;
}
