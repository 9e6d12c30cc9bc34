// Whatever a host sends, through whichever writer and from whichever thread,
// the plug-in never crashes and its parameter store stays inside [0, 1] and on
// each switch's steps. The store is read back through the saved chunk, which
// carries the stored doubles exactly.

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "plugin/Parameters.h"
#include "tests/support/DllHost.h"

namespace {

constexpr size_t kChunkValuesOffset = 16;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

std::vector<double> storedValues(const DllInstance& instance)
{
    const std::vector<unsigned char> chunk = instance.saveChunk();
    std::vector<double> values(kParameterCount);
    if (chunk.size() >= kChunkValuesOffset + sizeof(double) * kParameterCount)
        std::memcpy(values.data(), chunk.data() + kChunkValuesOffset, sizeof(double) * kParameterCount);
    return values;
}

// In [0, 1], and for a switch exactly on one of its positions.
void expectStoreInvariant(const DllInstance& instance)
{
    const std::vector<double> values = storedValues(instance);
    for (int32_t i = 0; i < kParameterCount; ++i) {
        const double v = values[i];
        SCOPED_TRACE(testing::Message() << kParameterInfo[i].name << " = " << v);
        EXPECT_TRUE(v >= 0.0 && v <= 1.0);
        const int32_t steps = kParameterInfo[i].steps;
        if (steps != 0) {
            EXPECT_EQ(v * steps, std::round(v * steps));
        }
        EXPECT_EQ(instance.get(i), static_cast<float>(v));
    }
}

std::vector<unsigned char> chunkWithValue(const DllInstance& donor, int32_t index, double value)
{
    std::vector<unsigned char> chunk = donor.saveChunk();
    std::memcpy(chunk.data() + kChunkValuesOffset + sizeof(double) * index, &value, sizeof value);
    return chunk;
}

}  // namespace

TEST(ParameterStore, HostileWritesThroughEveryWriterKeepItInRangeAndOnSteps)
{
    const float values[] = {
        kNaN, kInfinity, -kInfinity, -0.2f, 1.7f, 1e30f, -1e30f, std::numeric_limits<float>::denorm_min(),
        -0.0f, 0.2f, 0.25f, 0.49999997f, 0.5f, 0.74999994f, 0.75f, 1.0f,
    };
    const int32_t indices[] = { -1, 11, 12, INT_MIN, INT_MAX, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    const char* const texts[] = {
        "", "abc", "nan", "inf", "-inf", "1e999", "-1e999", "  440 Hz", "-5", "0x10", "1e-320", "0.3", "On", "99999",
    };
    DllInstance instance;
    for (int32_t index : indices) {
        for (float value : values) {
            SCOPED_TRACE(testing::Message() << "setParameter(" << index << ", " << value << ")");
            instance.set(index, value);
            expectStoreInvariant(instance);
            EXPECT_EQ(instance.get(index), instance.get(index));  // answered, and the same twice
        }
        for (const char* text : texts) {
            SCOPED_TRACE(testing::Message() << "effString2Parameter(" << index << ", \"" << text << "\")");
            std::string buffer = text;
            instance.dispatch(effString2Parameter, index, 0, buffer.data());
            expectStoreInvariant(instance);
        }
    }
    const intptr_t numbers[] = { -1, 5, 7, INT_MAX, INTPTR_MAX, INTPTR_MIN, 0x100000003, 3 };
    for (intptr_t number : numbers) {
        SCOPED_TRACE(testing::Message() << "program and bypass requests with " << number);
        instance.dispatch(effSetProgram, 0, number);
        instance.dispatch(effSetBypass, 0, number);
        instance.dispatch(effSetChunk, 0, number, nullptr);
        expectStoreInvariant(instance);
    }

    // Chunks with values off their steps load quantized; those outside
    // [0, 1] or not finite are refused whole.
    DllInstance donor;
    const double chunkValues[] = { 0.3, 0.7, 1.0, -0.0, std::nan(""), 1.0000001, -1e-300, HUGE_VAL };
    for (int32_t index = 0; index < kParameterCount; ++index) {
        for (double value : chunkValues) {
            SCOPED_TRACE(testing::Message() << "chunk with " << kParameterInfo[index].name << " = " << value);
            const bool loaded = instance.loadChunk(chunkWithValue(donor, index, value));
            EXPECT_EQ(loaded, value >= 0.0 && value <= 1.0);
            expectStoreInvariant(instance);
        }
    }
}

TEST(ParameterStore, HostThreadsWriteTwoInstancesWhileAnotherThreadProcessesThem)
{
    DllInstance first, second;
    const DllInstance* instances[] = { &first, &second };
    const std::vector<unsigned char> donorChunk = [] {
        DllInstance donor;
        donor.dispatch(effSetProgram, 0, 4);
        return donor.saveChunk();
    }();

    std::atomic<bool> done{ false };
    std::atomic<size_t> nonFinite{ 0 };
    std::atomic<size_t> blocks{ 0 };
    std::thread audio([&] {
        StereoBuffer<float> in(128), out(128);
        StereoBuffer<double> inDouble(128), outDouble(128);
        std::mt19937 generator(21);
        std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
        for (size_t block = 0; !done.load() || block < 200; ++block) {
            for (size_t i = 0; i < 128; ++i) {
                in.left[i] = uniform(generator);
                in.right[i] = uniform(generator);
                inDouble.left[i] = in.left[i];
                inDouble.right[i] = in.right[i];
            }
            for (const DllInstance* instance : instances) {
                AEffect* e = instance->effect;
                switch (block % 3) {
                case 0: e->process(e, in.channels, out.channels, 128); break;
                case 1: e->processReplacing(e, in.channels, out.channels, 128); break;
                default: e->processDoubleReplacing(e, inDouble.channels, outDouble.channels, 128); break;
                }
                for (size_t i = 0; i < 128; ++i) {
                    const bool finite = block % 3 == 2 ? std::isfinite(outDouble.left[i]) && std::isfinite(outDouble.right[i])
                                                       : std::isfinite(out.left[i]) && std::isfinite(out.right[i]);
                    if (!finite) ++nonFinite;
                }
                // The accumulating call keeps adding; start every block clean.
                std::fill(out.left.begin(), out.left.end(), 0.0f);
                std::fill(out.right.begin(), out.right.end(), 0.0f);
            }
            ++blocks;
        }
    });

    // The host's user-interface thread: automation, typed values, programs,
    // bypass and whole chunks, hostile values among them.
    std::mt19937 generator(22);
    std::uniform_real_distribution<float> wide(-0.5f, 1.5f);
    const float specials[] = { kNaN, kInfinity, -kInfinity, 0.5f, 0.25f, 0.75f };
    const char* const texts[] = { "440", "nan", "0.5", "On", "-3", "1e999", "7000 Hz" };
    for (int round = 0; round < 20000; ++round) {
        const DllInstance& instance = *instances[round % 2];
        const int32_t index = static_cast<int32_t>(generator() % (kParameterCount + 2)) - 1;
        switch (round % 7) {
        case 0: instance.set(index, specials[generator() % std::size(specials)]); break;
        case 1: {
            std::string text = texts[generator() % std::size(texts)];
            instance.dispatch(effString2Parameter, index, 0, text.data());
            break;
        }
        case 2: instance.dispatch(effSetProgram, 0, static_cast<intptr_t>(generator() % 7) - 1); break;
        case 3: instance.dispatch(effSetBypass, 0, static_cast<intptr_t>(generator() % 3)); break;
        case 4: instance.loadChunk(donorChunk); break;
        default: instance.set(index, wide(generator)); break;
        }
    }
    done = true;
    audio.join();
    EXPECT_EQ(nonFinite.load(), 0u);
    EXPECT_GE(blocks.load(), 200u);
    expectStoreInvariant(first);
    expectStoreInvariant(second);
}
