#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "dsp/CpuFeatures.h"
#include "dsp/FilterVoice.h"
#include "dsp/VoiceChunk.h"
#include "plugin/Programs.h"
#include "tests/dsp/ReferenceVoice.h"
#include "tests/support/TestInstance.h"

// The shipped voice computes a block's coefficients in passes and reuses
// what settled glides leave unchanged; the reference recomputes everything
// in every sample with the C library. These tests hold the two together.

namespace {

constexpr int32_t kContinuous[] = { kRate, kCentre, kDepth, kBlend, kResonance, kInput, kOutput };
constexpr int32_t kSwitches[] = { kWaveform, kMode, kRange };

// Block sizes from 1 to 4096: the edges of the voice's 64-frame chunks and
// of block processing's 512-frame passes, and anything in between.
int32_t randomBlockSize(std::mt19937& generator)
{
    constexpr int32_t kEdges[] = { 1, 2, 3, 63, 64, 65, 127, 255, 256, 257, 511, 512, 513, 1000, 4095, 4096 };
    if (generator() % 2 == 0) return kEdges[generator() % std::size(kEdges)];
    return 1 + static_cast<int32_t>(generator() % 4096);
}

// A parameter value as a host might send it: often an end of the range,
// where the clamps and the cutoff limits act, otherwise anywhere.
float randomValue(std::mt19937& generator)
{
    switch (generator() % 4) {
    case 0: return 0.0f;
    case 1: return 1.0f;
    default: return std::uniform_real_distribution<float>(0.0f, 1.0f)(generator);
    }
}

// Between blocks: now and then a few continuous parameters jump, more rarely
// a switch flips, and sometimes nothing changes so that glides settle.
void automate(const TestInstance& t, std::mt19937& generator)
{
    if (generator() % 3 != 0) return;
    const int changes = 1 + static_cast<int>(generator() % 3);
    for (int c = 0; c < changes; ++c)
        t.effect->setParameter(t.effect, kContinuous[generator() % std::size(kContinuous)], randomValue(generator));
    if (generator() % 8 == 0)
        t.effect->setParameter(t.effect, kSwitches[generator() % std::size(kSwitches)], randomValue(generator));
}

struct Deviation {
    double worstOutput = 0.0;      // double entry point: largest |shipped - reference|
    int64_t worstFloatSteps = 0;   // float entry point: largest distance in float steps
    double worstPosition = 0.0;
};

int64_t floatSteps(float a, float b)
{
    // Floats of one sign are ordered like their bit patterns; map both signs
    // onto one line so that the distance counts representable values.
    auto line = [](float x) {
        const int32_t bits = std::bit_cast<int32_t>(x);
        return bits < 0 ? -static_cast<int64_t>(bits & 0x7fffffff) : static_cast<int64_t>(bits);
    };
    return std::llabs(line(a) - line(b));
}

enum class Entry { doubleReplacing, floatReplacing };

// Plays a stereo signal through one entry point block by block, with random
// automation, and the same mono mix through the reference voice.
Deviation playAgainstReference(int program, double sampleRate, Entry entry, unsigned seed, int64_t totalFrames)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);

    TestInstance t;
    t.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    t.dispatch(effSetProgram, 0, program);
    t.dispatch(effMainsChanged, 0, 1);

    ReferenceVoice reference;
    for (int32_t i = 0; i < kParameterCount; ++i) reference.targets[i] = t.stored(i);
    reference.prepare(sampleRate);

    Deviation deviation;
    std::vector<double> left(4096), right(4096), outLeft(4096), outRight(4096);
    std::vector<float> leftF(4096), rightF(4096), outLeftF(4096), outRightF(4096);
    for (int64_t done = 0; done < totalFrames;) {
        automate(t, generator);
        const int32_t frames = randomBlockSize(generator);
        // Mostly noise up to full scale, now and then silence so that the
        // filter rings out.
        const bool silent = generator() % 6 == 0;
        for (int32_t i = 0; i < frames; ++i) {
            left[i] = silent ? 0.0 : uniform(generator);
            right[i] = silent ? 0.0 : uniform(generator);
            leftF[i] = static_cast<float>(left[i]);
            rightF[i] = static_cast<float>(right[i]);
        }
        if (entry == Entry::doubleReplacing) {
            double* ins[] = { left.data(), right.data() };
            double* outs[] = { outLeft.data(), outRight.data() };
            t.effect->processDoubleReplacing(t.effect, ins, outs, frames);
        } else {
            float* ins[] = { leftF.data(), rightF.data() };
            float* outs[] = { outLeftF.data(), outRightF.data() };
            t.effect->processReplacing(t.effect, ins, outs, frames);
        }

        for (int32_t i = 0; i < kParameterCount; ++i) reference.targets[i] = t.stored(i);
        for (int32_t i = 0; i < frames; ++i) {
            if (entry == Entry::doubleReplacing) {
                const double expected = reference.processSample((right[i] + left[i]) * 0.5);
                deviation.worstOutput = std::max(deviation.worstOutput, std::fabs(outLeft[i] - expected));
                EXPECT_EQ(outLeft[i], outRight[i]);
            } else {
                const double mono = (static_cast<double>(rightF[i]) + leftF[i]) * 0.5;
                const float expected = static_cast<float>(reference.processSample(mono));
                deviation.worstFloatSteps = std::max(deviation.worstFloatSteps, floatSteps(outLeftF[i], expected));
            }
        }
        deviation.worstPosition = std::max(deviation.worstPosition,
                                           std::fabs(t.instance().displayPosition.load() - reference.position));
        done += frames;
    }
    return deviation;
}

}  // namespace

TEST(VoiceEquivalence, EveryProgramAndRateMatchesTheLiteralVoiceUnderRandomAutomation)
{
    const double rates[] = { 44100.0, 48000.0, 96000.0 };
    for (int program = 0; program < kProgramCount; ++program) {
        for (double rate : rates) {
            SCOPED_TRACE(testing::Message() << kProgramNames[program] << " at " << rate << " Hz");
            const unsigned seed = static_cast<unsigned>(program * 1000 + rate);
            const int64_t frames = static_cast<int64_t>(rate * 1.5);

            const Deviation inDouble = playAgainstReference(program, rate, Entry::doubleReplacing, seed, frames);
            EXPECT_LE(inDouble.worstOutput, 1e-12);
            EXPECT_LE(inDouble.worstPosition, 1e-12);

            const Deviation inFloat = playAgainstReference(program, rate, Entry::floatReplacing, seed + 1, frames);
            EXPECT_LE(inFloat.worstFloatSteps, 1);
        }
    }
}

// The block path and processSample share every formula, so they agree bit
// for bit, even on targets no store would hold (the block path has its own
// copy of the unit clamp), and leave the same state behind.
TEST(VoiceEquivalence, BlockPathEqualsProcessSampleBitForBit)
{
    const double hostile[] = {
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), -0.5, 1.5, -0.0,
    };
    const double rates[] = { 8000.0, 44100.0, 96000.0, 768000.0 };
    std::mt19937 generator(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0), signal(-2.0, 2.0);
    for (double rate : rates) {
        SCOPED_TRACE(rate);
        FilterVoice block, single;
        block.prepare(rate);
        single.prepare(rate);
        std::vector<double> input(4096), output(4096);
        for (int round = 0; round < 60; ++round) {
            if (generator() % 2 == 0) {
                const int32_t index = static_cast<int32_t>(generator() % kParameterCount);
                const double value = generator() % 5 == 0 ? hostile[generator() % std::size(hostile)] : unit(generator);
                block.targets[index] = single.targets[index] = value;
            }
            const int32_t frames = randomBlockSize(generator);
            for (int32_t i = 0; i < frames; ++i) input[i] = generator() % 50 == 0 ? 1e6 : signal(generator);
            block.processBlock(input.data(), output.data(), frames);
            for (int32_t i = 0; i < frames; ++i) {
                const StereoSample expected = single.processSample(input[i]);
                ASSERT_EQ(std::bit_cast<uint64_t>(output[i]), std::bit_cast<uint64_t>(expected.left))
                    << "round " << round << " frame " << i;
            }
            // A glide that took a NaN target holds a NaN whose sign depends on
            // which operand of an addition the compiler puts first; no formula
            // tells one NaN from another, so any NaN matches any other.
            for (int32_t i = 0; i < kParameterCount; ++i) {
                if (std::isnan(block.smoothed[i]) && std::isnan(single.smoothed[i])) continue;
                ASSERT_EQ(std::bit_cast<uint64_t>(block.smoothed[i]), std::bit_cast<uint64_t>(single.smoothed[i])) << i;
            }
            ASSERT_EQ(block.lfoPhase, single.lfoPhase);
            ASSERT_EQ(block.control, single.control);
            ASSERT_EQ(block.bandState, single.bandState);
            ASSERT_EQ(block.lowState, single.lowState);
            ASSERT_EQ(block.position, single.position);
        }
    }
}

// Both builds of the vectorised passes give the same bits, so the output
// does not depend on the processor.
TEST(VoiceEquivalence, Sse2AndAvx2PassesAgree)
{
    if (!cpuHasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 generator(5);
    std::uniform_real_distribution<double> unit(-0.2, 1.2), signal(-40.0, 40.0), control(-1.0, 1.0);
    double input[kChunkFrames];
    for (int round = 0; round < 200; ++round) {
        VoiceChunk baseline;
        baseline.input = input;
        baseline.frames = 1 + static_cast<int32_t>(generator() % kChunkFrames);
        baseline.sampleRate = round % 2 ? 44100.0 : 96000.0;
        baseline.upperHz = 16000.0;
        baseline.fastRange = generator() % 2 == 0;
        baseline.saw = generator() % 2 == 0;
        baseline.rateMoving = baseline.centreMoving = baseline.depthMoving = baseline.blendMoving = true;
        baseline.resonanceMoving = true;
        baseline.inputMoving = baseline.outputMoving = baseline.sweepMoving = true;
        for (int32_t j = 0; j < kChunkFrames; ++j) {
            input[j] = signal(generator);
            baseline.smoothedRate[j] = unit(generator);
            baseline.smoothedCentre[j] = unit(generator);
            baseline.smoothedDepth[j] = unit(generator);
            baseline.smoothedBlend[j] = unit(generator);
            baseline.smoothedResonance[j] = unit(generator);
            baseline.smoothedInput[j] = unit(generator);
            baseline.smoothedOutput[j] = unit(generator);
            baseline.control[j] = control(generator);
        }
        VoiceChunk avx2 = baseline;
        runPhaseStepPassBaseline(baseline);
        runCoefficientPassBaseline(baseline);
        runPhaseStepPassAvx2(avx2);
        runCoefficientPassAvx2(avx2);
        const size_t bytes = static_cast<size_t>(baseline.frames) * sizeof(double);
        SCOPED_TRACE(round);
        EXPECT_EQ(std::memcmp(baseline.phaseStep, avx2.phaseStep, bytes), 0);
        EXPECT_EQ(std::memcmp(baseline.u, avx2.u, bytes), 0);
        EXPECT_EQ(std::memcmp(baseline.a1Doubled, avx2.a1Doubled, bytes), 0);
        EXPECT_EQ(std::memcmp(baseline.a2Doubled, avx2.a2Doubled, bytes), 0);
        EXPECT_EQ(std::memcmp(baseline.a3Doubled, avx2.a3Doubled, bytes), 0);
        EXPECT_EQ(std::memcmp(baseline.dryGain, avx2.dryGain, bytes), 0);
        EXPECT_EQ(std::memcmp(baseline.wetGain, avx2.wetGain, bytes), 0);
        EXPECT_EQ(std::memcmp(baseline.outputGain, avx2.outputGain, bytes), 0);
        EXPECT_EQ(baseline.lastCutoffHz, avx2.lastCutoffHz);
    }
}
