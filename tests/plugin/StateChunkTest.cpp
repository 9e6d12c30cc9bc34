/*
 * Checks how an instance saves its state to a block of bytes and loads it again. A test takes a
 * chunk with savedChunk, may patch it at fixed offsets, hands it to effSetChunk and compares what
 * the instance then holds. The tests rely on this layout: magic at 0, version at 4, program at 8,
 * parameter count at 12, eleven doubles from 16, and the appearance at 104, which makes 108 bytes.
 * Version 1 ends at 104, without the appearance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "plugin/Programs.h"
#include "plugin/StateChunk.h"
#include "tests/support/TestInstance.h"

namespace {

// Returns a copy, because the bytes lie in a buffer of the instance that a later effGetChunk
// writes again.
std::vector<unsigned char> savedChunk(const TestInstance& t)
{
    void* data = nullptr;
    const intptr_t size = t.dispatch(effGetChunk, 0, 0, &data);
    EXPECT_EQ(size, 108);
    const auto* bytes = static_cast<const unsigned char*>(data);
    return { bytes, bytes + size };
}

// Shifts write the low byte first on any machine: 3 becomes 3, 0, 0, 0.
void putUint32(std::vector<unsigned char>& chunk, size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i) chunk[offset + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Callers pass 16 + 8 * index as the offset, so the last parameter, index 10, occupies bytes 96 to
// 103.
void putDouble(std::vector<unsigned char>& chunk, size_t offset, double value)
{
    std::memcpy(&chunk[offset], &value, 8);  // the test machines are little-endian
}

}  // namespace

TEST(StateChunk, FreshInstanceBytes)
{
    TestInstance t;
    const std::vector<unsigned char> chunk = savedChunk(t);
    // The zeros left at 104 to 107 are the appearance of a fresh instance.
    std::vector<unsigned char> expected(108, 0);
    const unsigned char header[] = { 'C', 'K', 'M', 'T', 2, 0, 0, 0, 0, 0, 0, 0, 11, 0, 0, 0 };
    std::memcpy(expected.data(), header, sizeof header);
    for (int i = 0; i < kParameterCount; ++i) putDouble(expected, 16 + 8 * i, kParameterInfo[i].defaultValue);
    EXPECT_EQ(chunk, expected);
    void* data = nullptr;
    // Index 1 asks for the single program where 0 asks for the bank; it too is answered from the
    // instance's own chunkBuffer.
    t.dispatch(effGetChunk, 1, 0, &data);
    EXPECT_EQ(data, static_cast<void*>(t.instance().chunkBuffer));
}

TEST(StateChunk, RoundTripRestoresValuesProgramAndAppearance)
{
    TestInstance source;
    source.dispatch(effSetProgram, 0, 4);
    source.effect->setParameter(source.effect, kCentre, 0.123f);
    source.instance().appearance = 2;
    // The chunk carries no name, so this one does not reach the target, which shows the factory
    // name of program 4.
    char name[] = "My sound";
    source.dispatch(effSetProgramName, 0, 0, name);
    std::vector<unsigned char> chunk = savedChunk(source);

    TestInstance target;
    EXPECT_EQ(target.dispatch(effSetChunk, 0, static_cast<intptr_t>(chunk.size()), chunk.data()), 1);
    for (int i = 0; i < kParameterCount; ++i) EXPECT_EQ(target.stored(i), source.stored(i));
    EXPECT_EQ(target.dispatch(effGetProgram), 4);
    EXPECT_EQ(target.instance().appearance.load(), 2);
    EXPECT_STREQ(target.instance().programName, "Fall");  // the name follows the number
    EXPECT_EQ(savedChunk(target), chunk);

    // The host re-selecting the restored program changes nothing.
    target.dispatch(effSetProgram, 0, 4);
    EXPECT_EQ(target.stored(kCentre), static_cast<double>(0.123f));

    // Our own buffer handed straight back loads too.
    void* own = nullptr;
    // The pointer leads into the same instance that then loads from it, so loading must not rely
    // on the bytes being a separate copy.
    target.dispatch(effGetChunk, 0, 0, &own);
    EXPECT_EQ(target.dispatch(effSetChunk, 0, 108, own), 1);
    EXPECT_EQ(savedChunk(target), chunk);
    EXPECT_TRUE(RecordingHost::calls().empty());
}

TEST(StateChunk, VersionOneLoadsWithTheOriginalAppearance)
{
    TestInstance t;
    // Set to 1 so that the 0 found afterwards can only come from the load.
    t.instance().appearance = 1;
    std::vector<unsigned char> chunk = savedChunk(t);
    chunk.resize(104);
    putUint32(chunk, 4, 1);
    // Only the number changes to 3; the values are still those of program 0. Waveform tells them
    // apart: 0.0 here, 0.5 in "Rise".
    putUint32(chunk, 8, 3);
    EXPECT_EQ(t.dispatch(effSetChunk, 0, 104, chunk.data()), 1);
    EXPECT_EQ(t.instance().appearance.load(), 0);
    EXPECT_EQ(t.dispatch(effGetProgram), 3);
    EXPECT_STREQ(t.instance().programName, "Rise");
    EXPECT_EQ(t.stored(kWaveform), 0.0);  // the values of the chunk, not of program 3
}

TEST(StateChunk, SwitchValuesAreQuantizedOnLoad)
{
    TestInstance t;
    std::vector<unsigned char> chunk = savedChunk(t);
    // 0.3 lies within 0 to 1, so it is accepted and moved to the nearest step: 0 for Bypass with
    // steps 0 and 1, 0.5 for Waveform with steps 0, 0.5 and 1.
    putDouble(chunk, 16 + 8 * kBypass, 0.3);
    putDouble(chunk, 16 + 8 * kWaveform, 0.3);
    EXPECT_EQ(t.dispatch(effSetChunk, 0, 108, chunk.data()), 1);
    EXPECT_EQ(t.stored(kBypass), 0.0);
    EXPECT_EQ(t.stored(kWaveform), 0.5);
}

TEST(StateChunk, DamagedChunksAreRefusedWhole)
{
    struct Case {
        const char* what;
        void (*damage)(std::vector<unsigned char>&);
    };
    // Each entry makes one change to a chunk that would otherwise load. Version and length must
    // agree, so either one alone being a known value is not enough. NaN has its own case because
    // it compares false with both limits, and 0xFFFFFFFF is -1 when read as signed.
    const Case cases[] = {
        { "foreign magic", [](std::vector<unsigned char>& c) { c[0] = 'X'; } },
        { "magic in reading order", [](std::vector<unsigned char>& c) { std::memcpy(c.data(), "TMKC", 4); } },
        { "version 3", [](std::vector<unsigned char>& c) { putUint32(c, 4, 3); } },
        { "version 0", [](std::vector<unsigned char>& c) { putUint32(c, 4, 0); } },
        { "version 1 at 108 bytes", [](std::vector<unsigned char>& c) { putUint32(c, 4, 1); } },
        { "version 2 at 104 bytes", [](std::vector<unsigned char>& c) { c.resize(104); } },
        { "112 bytes", [](std::vector<unsigned char>& c) { c.resize(112); } },
        { "107 bytes", [](std::vector<unsigned char>& c) { c.resize(107); } },
        { "empty", [](std::vector<unsigned char>& c) { c.clear(); } },
        { "program 5", [](std::vector<unsigned char>& c) { putUint32(c, 8, 5); } },
        { "program -1", [](std::vector<unsigned char>& c) { putUint32(c, 8, 0xFFFFFFFFu); } },
        { "count 10", [](std::vector<unsigned char>& c) { putUint32(c, 12, 10); } },
        { "appearance 3", [](std::vector<unsigned char>& c) { putUint32(c, 104, 3); } },
        { "appearance -1", [](std::vector<unsigned char>& c) { putUint32(c, 104, 0xFFFFFFFFu); } },
        { "Blend above 1", [](std::vector<unsigned char>& c) { putDouble(c, 16 + 8 * kBlend, 1.0000001); } },
        { "Rate NaN", [](std::vector<unsigned char>& c) { putDouble(c, 16 + 8 * kRate, std::numeric_limits<double>::quiet_NaN()); } },
        { "Range infinite", [](std::vector<unsigned char>& c) { putDouble(c, 16 + 8 * kRange, std::numeric_limits<double>::infinity()); } },
        { "Depth negative", [](std::vector<unsigned char>& c) { putDouble(c, 16 + 8 * kDepth, -0.001); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestInstance source;
        source.dispatch(effSetProgram, 0, 2);
        source.instance().appearance = 1;
        std::vector<unsigned char> chunk = savedChunk(source);
        // The earlier values of a damaged chunk must not be applied either.
        putDouble(chunk, 16 + 8 * kRate, 0.9);
        c.damage(chunk);

        TestInstance t;
        // The target differs from the source in program, appearance, Rate and name, so a field
        // applied before the refusal would show.
        t.instance().appearance = 2;
        char name[] = "kept";
        t.dispatch(effSetProgramName, 0, 0, name);
        const std::vector<unsigned char> before = savedChunk(t);
        EXPECT_EQ(t.dispatch(effSetChunk, 0, static_cast<intptr_t>(chunk.size()), chunk.empty() ? nullptr : chunk.data()), 0);
        // The chunk covers the values, the program number and the appearance. The name is not in
        // it and needs its own check.
        EXPECT_EQ(savedChunk(t), before);
        EXPECT_STREQ(t.instance().programName, "kept");
    }
    TestInstance t;
    // The length is right here, so the null pointer alone causes the refusal.
    EXPECT_EQ(t.dispatch(effSetChunk, 0, 108, nullptr), 0);
}
