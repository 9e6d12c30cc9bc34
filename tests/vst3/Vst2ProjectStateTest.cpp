// The reader of what a host hands the VST3 in place of the VST2 plug-in's
// state, on its own: each size field at its boundaries, so that the chunk it
// finds always lies inside the bytes it was given.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/vst3/Vst2ProjectBytes.h"
#include "vst3/Vst2ProjectState.h"

namespace {

// A chunk whose bytes count up from 0, so that where the reader finds it shows.
std::vector<unsigned char> countingChunk(size_t size)
{
    std::vector<unsigned char> chunk(size);
    for (size_t i = 0; i < size; ++i) chunk[i] = static_cast<unsigned char>(i);
    return chunk;
}

}  // namespace

TEST(Vst2ProjectState, EachSizeFieldAtItsBoundaries)
{
    struct Case {
        const char* name;
        Vst2ProjectLayout layout;
        size_t chunkBytesPresent;
        bool read;
        size_t chunkBytes;  // when read
        bool bypassed;
    };
    const Case cases[] = {
        { "no host header", {}, 20, true, 20, false },
        { "host header of 8 bytes", { true, 8 }, 20, true, 20, false },
        { "host header of 8 bytes, bypassed", { true, 8, 1 }, 20, true, 20, true },
        { "host header of 12 bytes", { true, 12 }, 20, true, 20, false },
        { "host header of 7 bytes", { true, 7 }, 20, false, 0, false },
        { "host header of 0 bytes", { true, 0 }, 20, false, 0, false },
        { "host header past the end", { true, 0x7FFFFFFF }, 20, false, 0, false },
        { "host header size negative", { true, -8 }, 20, false, 0, false },
        { "another plug-in's ID", { false, 8, 0, fourCharCode('T', 'M', 'K', '3') }, 20, false, 0, false },
        { "chunk of exactly what follows", { false, 8, 0, kVst2ProjectPluginId, 20 }, 20, true, 20, false },
        { "chunk shorter than what follows", { false, 8, 0, kVst2ProjectPluginId, 19 }, 20, true, 19, false },
        { "chunk one byte past the end", { false, 8, 0, kVst2ProjectPluginId, 21 }, 20, false, 0, false },
        { "chunk far past the end", { false, 8, 0, kVst2ProjectPluginId, 0x7FFFFFFF }, 20, false, 0, false },
        { "chunk size negative", { false, 8, 0, kVst2ProjectPluginId, -1 }, 20, false, 0, false },
        { "chunk of no bytes", { false, 8, 0, kVst2ProjectPluginId, 0 }, 0, false, 0, false },
        { "chunk one byte past the end, after a host header", { true, 8, 0, kVst2ProjectPluginId, 21 },
          20, false, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> bytes = vst2ProjectBytes(countingChunk(c.chunkBytesPresent), c.layout);
        Vst2ProjectState state;
        ASSERT_EQ(readVst2ProjectState(bytes.data(), bytes.size(), kVst2ProjectPluginId, state), c.read);
        if (!c.read) {
            EXPECT_EQ(state.chunk, nullptr);
            continue;
        }
        EXPECT_EQ(state.chunkBytes, c.chunkBytes);
        EXPECT_EQ(state.bypassed, c.bypassed);
        ASSERT_NE(state.chunk, nullptr);
        EXPECT_LE(state.chunk + state.chunkBytes, bytes.data() + bytes.size());
        EXPECT_EQ(state.chunk[0], 0);
    }
    // Every cut of a whole layout: refused, the last byte of its chunk included.
    const std::vector<unsigned char> whole = vst2ProjectBytes(countingChunk(20), { true, 8 });
    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(testing::Message() << "cut at " << size << " of " << whole.size());
        Vst2ProjectState state;
        EXPECT_FALSE(readVst2ProjectState(whole.data(), size, kVst2ProjectPluginId, state));
    }
}
