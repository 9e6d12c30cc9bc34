// A saved state through the CLAP plug-in's state extension, from a host's
// stream that hands out the bytes in pieces and may fail part of the way.
// Either the state is taken and the store stays valid, or load refuses it
// and the plug-in's saved state is as it was.
//
// The input's first byte is the read that fails (from 0x10 on: none), its
// second says how many piece sizes follow (0 to 7; none: every read gets
// all it asks for), each the most one read hands out (0: all it asks for).
// The stream's bytes are the rest.

#include <algorithm>
#include <vector>

#include "clap/ClapPlugin.h"
#include "tests/fuzz/ClapFuzzHost.h"
#include "tests/fuzz/FuzzInvariants.h"

namespace {

struct PiecedStream {
    clap_istream_t stream{};
    std::vector<unsigned char> bytes;
    size_t at = 0;
    std::vector<uint8_t> pieces;
    int32_t failingRead = -1;
    int32_t reads = 0;
};

int64_t CLAPCALL readPiece(const clap_istream_t* stream, void* buffer, uint64_t size)
{
    PiecedStream& s = *static_cast<PiecedStream*>(stream->ctx);
    const int32_t read = s.reads++;
    if (read == s.failingRead) return -1;
    uint64_t count = std::min<uint64_t>(size, s.bytes.size() - s.at);
    if (!s.pieces.empty()) {
        const uint8_t piece = s.pieces[static_cast<size_t>(read) % s.pieces.size()];
        if (piece != 0) count = std::min<uint64_t>(count, piece);
    }
    std::copy_n(s.bytes.begin() + static_cast<std::ptrdiff_t>(s.at), count, static_cast<unsigned char*>(buffer));
    s.at += count;
    return static_cast<int64_t>(count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzClapInstance instance;
    AEffect* effect = clapPluginOf(instance.plugin).effect;
    loadUnusualState(effect);
    const std::vector<unsigned char> before = savedChunk(effect);

    PiecedStream stream;
    stream.stream.ctx = &stream;
    stream.stream.read = readPiece;
    size_t at = 0;
    if (at < size && data[at] < 0x10) stream.failingRead = data[at];
    ++at;
    const size_t pieceCount = at < size ? data[at] % 8 : 0;
    ++at;
    for (size_t i = 0; i < pieceCount && at < size; ++i) stream.pieces.push_back(data[at++]);
    if (at < size) stream.bytes.assign(data + at, data + size);

    const bool taken = kClapState.load(instance.plugin, &stream.stream);
    requireStoreInvariant(instanceOf(effect));
    requireSavedState(taken, before, effect);
    return 0;
}
