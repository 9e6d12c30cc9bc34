// The three process entry points of the real plug-in library under what
// hosts hand them: null arrays and null channels, the same buffers for input
// and output, and bypass, which must pass the input through bit for bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/DllHost.h"
#include "tests/support/ProcessEntries.h"

namespace {

constexpr size_t kFrames = 300;
constexpr double kPrefill = 0.25;  // what output buffers hold before a call

// Which of the arrays and channel pointers a call gets.
struct Wiring {
    const char* name;
    bool inputs, inLeft, inRight;
    bool outputs, outLeft, outRight;
};

constexpr Wiring kFullWiring = { "everything", true, true, true, true, true, true };

struct Stereo {
    std::vector<double> left, right;
};

// Values a float holds exactly, so the float and double entry points hear the
// same input; left and right differ.
Stereo makeInput(unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-0.8f, 0.8f);
    Stereo input{ std::vector<double>(kFrames), std::vector<double>(kFrames) };
    for (size_t i = 0; i < kFrames; ++i) {
        input.left[i] = uniform(generator);
        input.right[i] = uniform(generator);
    }
    return input;
}

// What the plug-in is meant to hear when channels are left out: silence for
// a missing array or channel 0, channel 0 again for a missing channel 1.
Stereo heardInput(const Stereo& input, const Wiring& w)
{
    Stereo heard = input;
    if (!w.inputs || !w.inLeft) std::fill(heard.left.begin(), heard.left.end(), 0.0);
    if (!w.inputs) std::fill(heard.right.begin(), heard.right.end(), 0.0);
    else if (!w.inRight) heard.right = heard.left;
    return heard;
}

template <typename Sample>
Stereo runBlockAs(AEffect* effect, Entry entry, const Stereo& input, const Wiring& w)
{
    StereoBuffer<Sample> in(kFrames), out(kFrames, static_cast<Sample>(kPrefill));
    for (size_t i = 0; i < kFrames; ++i) {
        in.left[i] = static_cast<Sample>(input.left[i]);
        in.right[i] = static_cast<Sample>(input.right[i]);
    }
    Sample* inChannels[2] = { w.inLeft ? in.left.data() : nullptr, w.inRight ? in.right.data() : nullptr };
    Sample* outChannels[2] = { w.outLeft ? out.left.data() : nullptr, w.outRight ? out.right.data() : nullptr };
    Sample** inputs = w.inputs ? inChannels : nullptr;
    Sample** outputs = w.outputs ? outChannels : nullptr;
    if constexpr (std::is_same_v<Sample, double>) {
        effect->processDoubleReplacing(effect, inputs, outputs, static_cast<int32_t>(kFrames));
    } else if (entry == Entry::accumulating) {
        effect->process(effect, inputs, outputs, static_cast<int32_t>(kFrames));
    } else {
        effect->processReplacing(effect, inputs, outputs, static_cast<int32_t>(kFrames));
    }
    return { { out.left.begin(), out.left.end() }, { out.right.begin(), out.right.end() } };
}

Stereo runBlock(const DllInstance& instance, Entry entry, const Stereo& input, const Wiring& w = kFullWiring)
{
    return entry == Entry::doubleReplacing ? runBlockAs<double>(instance.effect, entry, input, w)
                                           : runBlockAs<float>(instance.effect, entry, input, w);
}

// Bit for bit, so that -0.0 against 0.0 and NaN show too.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST(ProcessEntry, MissingArraysAndChannelsAreSilenceOrSkipped)
{
    const Wiring wirings[] = {
        kFullWiring,
        { "no input array", false, true, true, true, true, true },
        { "no input channel 0", true, false, true, true, true, true },
        { "no input channel 1", true, true, false, true, true, true },
        { "no input channels", true, false, false, true, true, true },
        { "no output array", true, true, true, false, true, true },
        { "no output channel 0", true, true, true, true, false, true },
        { "no output channel 1", true, true, true, true, true, false },
        { "nothing at all", false, false, false, false, false, false },
    };
    const Stereo input = makeInput(1);
    const std::vector<double> untouched(kFrames, kPrefill);
    for (Entry entry : kEntries) {
        for (bool bypassed : { false, true }) {
            for (const Wiring& w : wirings) {
                SCOPED_TRACE(testing::Message() << entryName(entry) << ", " << w.name << (bypassed ? ", bypassed" : ""));
                DllInstance tested, reference;
                tested.dispatch(effSetBypass, 0, bypassed);
                reference.dispatch(effSetBypass, 0, bypassed);

                const Stereo got = runBlock(tested, entry, input, w);
                const Stereo expected = runBlock(reference, entry, heardInput(input, w));
                const bool wroteLeft = w.outputs && w.outLeft;
                const bool wroteRight = w.outputs && w.outRight;
                EXPECT_EQ(got.left, wroteLeft ? expected.left : untouched);
                EXPECT_EQ(got.right, wroteRight ? expected.right : untouched);

                // The voice ran through the block whatever was missing: the
                // next full block sounds the same in both.
                const Stereo next = makeInput(2);
                const Stereo gotNext = runBlock(tested, entry, next);
                const Stereo expectedNext = runBlock(reference, entry, next);
                EXPECT_EQ(gotNext.left, expectedNext.left);
                EXPECT_EQ(gotNext.right, expectedNext.right);
            }
        }
    }
}

TEST(ProcessEntry, SameBuffersForInputAndOutputGiveTheSameResult)
{
    const Stereo input = makeInput(3);
    for (Entry entry : kEntries) {
        for (bool bypassed : { false, true }) {
            SCOPED_TRACE(testing::Message() << entryName(entry) << (bypassed ? ", bypassed" : ""));
            DllInstance separate, inPlace;
            separate.dispatch(effSetBypass, 0, bypassed);
            inPlace.dispatch(effSetBypass, 0, bypassed);
            for (int block = 0; block < 3; ++block) {
                if (entry == Entry::doubleReplacing) {
                    StereoBuffer<double> in(kFrames), out(kFrames), shared(kFrames);
                    for (size_t i = 0; i < kFrames; ++i) {
                        in.left[i] = shared.left[i] = out.left[i] = input.left[i];
                        in.right[i] = shared.right[i] = out.right[i] = input.right[i];
                    }
                    separate.effect->processDoubleReplacing(separate.effect, in.channels, out.channels, kFrames);
                    inPlace.effect->processDoubleReplacing(inPlace.effect, shared.channels, shared.channels, kFrames);
                    EXPECT_EQ(shared.left, out.left);
                    EXPECT_EQ(shared.right, out.right);
                } else {
                    // The accumulating call adds into the output, which here
                    // starts as a copy of the input in both runs.
                    StereoBuffer<float> in(kFrames), out(kFrames), shared(kFrames);
                    for (size_t i = 0; i < kFrames; ++i) {
                        in.left[i] = shared.left[i] = out.left[i] = static_cast<float>(input.left[i]);
                        in.right[i] = shared.right[i] = out.right[i] = static_cast<float>(input.right[i]);
                    }
                    const AEffectProcessProc call = entry == Entry::accumulating ? separate.effect->process
                                                                                 : separate.effect->processReplacing;
                    call(separate.effect, in.channels, out.channels, kFrames);
                    call(inPlace.effect, shared.channels, shared.channels, kFrames);
                    EXPECT_EQ(shared.left, out.left);
                    EXPECT_EQ(shared.right, out.right);
                }
            }
        }
    }
}

TEST(ProcessEntry, BypassPassesStereoThroughBitForBit)
{
    // Extremes a float path could spoil: the largest finite values, the
    // smallest subnormals, negative zero; and doubles no float holds exactly,
    // which the double entry point must keep.
    const double edges[] = {
        std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
        -0.0, 1.0, -1.0, 0.1, 1e-300,
    };
    Stereo input = makeInput(4);
    for (size_t i = 0; i < std::size(edges); ++i) {
        input.left[i] = edges[i];
        input.right[kFrames - 1 - i] = edges[i];
    }
    for (Entry entry : kEntries) {
        for (bool byRequest : { true, false }) {
            SCOPED_TRACE(testing::Message() << entryName(entry) << (byRequest ? ", effSetBypass" : ", setParameter"));
            DllInstance instance;
            if (byRequest)
                instance.dispatch(effSetBypass, 0, 1);
            else
                instance.set(7, 1.0f);
            const Stereo got = runBlock(instance, entry, input);
            for (size_t i = 0; i < kFrames; ++i) {
                double left = input.left[i], right = input.right[i];
                if (entry != Entry::doubleReplacing) {
                    left = static_cast<float>(left);
                    right = static_cast<float>(right);
                }
                if (entry == Entry::accumulating) {
                    left = static_cast<float>(kPrefill) + static_cast<float>(left);
                    right = static_cast<float>(kPrefill) + static_cast<float>(right);
                }
                ASSERT_TRUE(sameBits(got.left[i], left)) << "left, frame " << i << ": " << got.left[i];
                ASSERT_TRUE(sameBits(got.right[i], right)) << "right, frame " << i << ": " << got.right[i];
            }

            // Released, the block is filtered again: one signal on both sides.
            instance.dispatch(effSetBypass, 0, 0);
            const Stereo filtered = runBlock(instance, entry, makeInput(5));
            EXPECT_EQ(filtered.left, filtered.right);
            EXPECT_NE(filtered.left, makeInput(5).left);
        }
    }
}
