#pragma once
// The saved state a host keeps with its project: 108 bytes, little-endian,
// magic TMKC, version 2. Version 1 (104 bytes, no appearance) still loads.

#include <cstddef>
#include <cstdint>

#include "plugin/Parameters.h"
#include "plugin/VstAbi.h"

constexpr size_t kStateChunkBytes = 108;
constexpr size_t kStateChunkVersion1Bytes = 104;
constexpr uint32_t kStateChunkMagic = static_cast<uint32_t>(fourCharCode('T', 'M', 'K', 'C'));
constexpr uint32_t kStateChunkVersion = 2;

struct StateChunk {
    int32_t program = 0;
    ParameterVector values = defaultParameterVector();
    int32_t appearance = 0;
};

void writeStateChunk(const StateChunk& state, unsigned char (&bytes)[kStateChunkBytes]);

// Checks everything before it writes anything: on refusal `state` is left as
// it was. Values are returned as stored, not yet quantized.
bool readStateChunk(const void* bytes, intptr_t size, StateChunk& state);
