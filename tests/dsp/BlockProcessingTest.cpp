#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/TestInstance.h"

namespace {

std::vector<float> noise(size_t frames, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> samples(frames);
    for (float& s : samples) s = uniform(generator);
    return samples;
}

}  // namespace

TEST(BlockProcessing, EqualOutputsFromTheMonoMix)
{
    TestInstance t;
    std::vector<float> left = noise(512, 1), right = noise(512, 2), outL(512), outR(512);
    float* in[] = { left.data(), right.data() };
    float* out[] = { outL.data(), outR.data() };
    t.effect->processReplacing(t.effect, in, out, 512);
    EXPECT_EQ(outL, outR);

    FilterVoice reference;
    reference.prepare(44100.0);
    for (size_t i = 0; i < 512; ++i) {
        const double mono = (static_cast<double>(right[i]) + left[i]) * 0.5;
        ASSERT_EQ(outL[i], static_cast<float>(reference.processSample(mono).left)) << i;
    }
    EXPECT_EQ(t.instance().displayPosition.load(), reference.position);
}

TEST(BlockProcessing, BypassPassesTheInputExactly)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TestInstance t;
    t.dispatch(effSetBypass, 0, 1);
    std::vector<float> left = noise(64, 3), right = noise(64, 4);
    left[5] = nan;
    right[6] = std::numeric_limits<float>::infinity();
    std::vector<float> outL(64), outR(64);
    float* in[] = { left.data(), right.data() };
    float* out[] = { outL.data(), outR.data() };
    t.effect->processReplacing(t.effect, in, out, 64);
    for (size_t i = 0; i < 64; ++i) {
        if (i == 5) { EXPECT_TRUE(std::isnan(outL[i])); continue; }
        EXPECT_EQ(outL[i], left[i]);
        EXPECT_EQ(outR[i], right[i]);
    }

    // Bypass at exactly 0.5 of the stored value counts as on; a missing right
    // input sends the left one to both outputs.
    t.effect->setParameter(t.effect, kBypass, 0.5f);
    float* monoIn[] = { left.data(), nullptr };
    t.effect->processReplacing(t.effect, monoIn, out, 64);
    EXPECT_EQ(outR[10], left[10]);
    EXPECT_EQ(outL[10], left[10]);

    // A missing left input is silence on the left, the right passes.
    float* rightOnly[] = { nullptr, right.data() };
    t.effect->processReplacing(t.effect, rightOnly, out, 64);
    EXPECT_EQ(outL[10], 0.0f);
    EXPECT_EQ(outR[10], right[10]);
}

TEST(BlockProcessing, MissingChannelsAndArrays)
{
    // A missing right input feeds the left one to the voice unscaled.
    TestInstance withMono, withCopy;
    std::vector<float> left = noise(256, 5), a(256), b(256);
    std::vector<float> copy = left;
    float* monoIn[] = { left.data(), nullptr };
    float* stereoIn[] = { left.data(), copy.data() };
    float* outA[] = { a.data(), nullptr };  // a missing output channel is skipped
    float* outB[] = { b.data(), b.data() };
    withMono.effect->processReplacing(withMono.effect, monoIn, outA, 256);
    withCopy.effect->processReplacing(withCopy.effect, stereoIn, outB, 256);
    EXPECT_EQ(a, b);

    // Null arrays: frames still run, the position still moves.
    TestInstance t;
    t.effect->processReplacing(t.effect, nullptr, nullptr, 4410);
    EXPECT_NE(t.instance().displayPosition.load(), 0.5);
    std::vector<double> dl(16, 7.0), dr(16, 7.0);
    double* dout[] = { dl.data(), dr.data() };
    t.effect->processDoubleReplacing(t.effect, nullptr, dout, 16);
    for (double v : dl) EXPECT_EQ(v, 0.0);
}

TEST(BlockProcessing, ZeroFramesOnlyRefreshTheTargets)
{
    TestInstance t;
    t.effect->setParameter(t.effect, kCentre, 0.1f);
    std::vector<float> out(8, 3.0f);
    float* outs[] = { out.data(), out.data() };
    const FilterVoice before = t.instance().voice;
    t.effect->processReplacing(t.effect, nullptr, outs, 0);
    t.effect->processReplacing(t.effect, nullptr, outs, -5);
    const FilterVoice& after = t.instance().voice;
    EXPECT_EQ(after.targets[kCentre], static_cast<double>(0.1f));
    EXPECT_EQ(after.smoothed, before.smoothed);
    EXPECT_EQ(after.lfoPhase, before.lfoPhase);
    EXPECT_EQ(t.instance().displayPosition.load(), 0.5);
    for (float v : out) EXPECT_EQ(v, 3.0f);
}

TEST(BlockProcessing, AccumulatingAddsReplacingOverwrites)
{
    TestInstance accumulating, replacing;
    std::vector<float> in = noise(128, 6);
    float* ins[] = { in.data(), in.data() };
    std::vector<float> accL(128, 0.25f), accR(128, 0.25f), repL(128, 9.0f), repR(128, 9.0f);
    float* acc[] = { accL.data(), accR.data() };
    float* rep[] = { repL.data(), repR.data() };
    accumulating.effect->process(accumulating.effect, ins, acc, 128);
    replacing.effect->processReplacing(replacing.effect, ins, rep, 128);
    for (size_t i = 0; i < 128; ++i) {
        EXPECT_EQ(accL[i], 0.25f + repL[i]);
        EXPECT_EQ(accR[i], 0.25f + repR[i]);
    }
}

TEST(BlockProcessing, InPlaceBuffersAndPrecisions)
{
    TestInstance inPlace, separate, doubles;
    std::vector<float> left = noise(300, 7), right = noise(300, 8);
    std::vector<float> bufL = left, bufR = right, outL(300), outR(300);
    float* inPlaceIo[] = { bufL.data(), bufR.data() };
    float* in[] = { left.data(), right.data() };
    float* out[] = { outL.data(), outR.data() };
    inPlace.effect->processReplacing(inPlace.effect, inPlaceIo, inPlaceIo, 300);
    separate.effect->processReplacing(separate.effect, in, out, 300);
    EXPECT_EQ(bufL, outL);
    EXPECT_EQ(bufR, outR);

    std::vector<double> dl(left.begin(), left.end()), dr(right.begin(), right.end());
    double* dio[] = { dl.data(), dr.data() };
    doubles.effect->processDoubleReplacing(doubles.effect, dio, dio, 300);
    for (size_t i = 0; i < 300; ++i) EXPECT_EQ(static_cast<float>(dl[i]), outL[i]);
}

TEST(BlockProcessing, OutputIsIndependentOfTheBlockPartition)
{
    const std::vector<float> input = noise(9000, 9);
    std::vector<float> whole(input.size()), split(input.size());
    {
        TestInstance t;
        std::vector<float> in = input;
        float* ins[] = { in.data(), in.data() };
        float* outs[] = { whole.data(), whole.data() };
        t.effect->processReplacing(t.effect, ins, outs, static_cast<int32_t>(in.size()));
    }
    {
        TestInstance t;
        std::mt19937 generator(10);
        size_t at = 0;
        while (at < input.size()) {
            const size_t frames = std::min<size_t>(input.size() - at, generator() % 700);
            std::vector<float> in(input.begin() + at, input.begin() + at + frames), out(frames);
            float* ins[] = { in.data(), in.data() };
            float* outs[] = { out.data(), out.data() };
            t.effect->processReplacing(t.effect, ins, outs, static_cast<int32_t>(frames));
            std::copy(out.begin(), out.end(), split.begin() + at);
            at += frames;
        }
    }
    EXPECT_EQ(whole, split);
}
