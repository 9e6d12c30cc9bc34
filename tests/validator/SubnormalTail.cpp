// Measures what the decaying tail of a resonant filter costs: the voice does
// no flush-to-zero, so after loud input stops the float outputs pass through
// subnormal values before they reach zero. Prints how many samples that is
// and the time per frame of those blocks against blocks of noise.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "plugin/Parameters.h"
#include "tests/support/PluginLibrary.h"
#include "tests/support/RecordingHost.h"

namespace {

constexpr int32_t kBlockFrames = 512;
constexpr float kSampleRate = 48000.0f;

struct TailFigures {
    long subnormalSamples = 0;
    long blocksWithSubnormals = 0;
    double lastSubnormalSeconds = 0.0;
    double noiseNsPerFrame = 0.0;
    double tailNsPerFrame = 0.0;
    double silenceNsPerFrame = 0.0;
};

// Divides without a check, so callers must pass a non-zero frame count.
double nsPerFrame(std::chrono::steady_clock::duration elapsed, long frames)
{
    return std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(frames);
}

// Sets the rate and parameters before switching the effect on, then runs noise and silence through
// the same running instance, because the tail is whatever state the noise left behind.
TailFigures measure(AEffect* effect)
{
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, kSampleRate);
    effect->setParameter(effect, kResonance, 1.0f);
    effect->setParameter(effect, kCentre, 0.0f);
    effect->setParameter(effect, kBlend, 1.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);

    std::vector<float> input(kBlockFrames), left(kBlockFrames), right(kBlockFrames);
    // Both input channels share one buffer, while the outputs have their own. Processing in place
    // would write the tail over the zeros and feed it back in as input.
    float* ins[] = { input.data(), input.data() };
    float* outs[] = { left.data(), right.data() };
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    TailFigures figures;

    const int noiseBlocks = 2000;
    const auto noiseStart = std::chrono::steady_clock::now();
    for (int b = 0; b < noiseBlocks; ++b) {
        for (float& x : input) x = uniform(generator);
        effect->processReplacing(effect, ins, outs, kBlockFrames);
    }
    figures.noiseNsPerFrame = nsPerFrame(std::chrono::steady_clock::now() - noiseStart, noiseBlocks * kBlockFrames);

    // Silence from here on: first the tail while it decays, then true zeros.
    std::fill(input.begin(), input.end(), 0.0f);
    std::chrono::steady_clock::duration tailTime{}, silenceTime{};
    long tailBlocks = 0, silenceBlocks = 0;
    // 20 * 48000 / 512 gives 1875 blocks of silence.
    const int silentBlocks = static_cast<int>(20 * kSampleRate / kBlockFrames);
    for (int b = 0; b < silentBlocks; ++b) {
        const auto start = std::chrono::steady_clock::now();
        effect->processReplacing(effect, ins, outs, kBlockFrames);
        // The clock is read before the samples are classified, so the scan below adds nothing to
        // the block's time.
        const auto elapsed = std::chrono::steady_clock::now() - start;
        long subnormals = 0;
        bool anyNonZero = false;
        for (float s : left) {
            subnormals += std::fpclassify(s) == FP_SUBNORMAL ? 1 : 0;
            // A subnormal differs from 0.0f and so keeps the block in the tail, while a negative
            // zero compares equal and counts as silence.
            anyNonZero = anyNonZero || s != 0.0f;
        }
        figures.subnormalSamples += subnormals;
        if (subnormals > 0) {
            ++figures.blocksWithSubnormals;
            // Taken at the end of the block, so it can be late by up to one block: for b = 0 it is
            // 512 / 48000, about 0.011 s.
            figures.lastSubnormalSeconds = (b + 1) * kBlockFrames / static_cast<double>(kSampleRate);
        }
        // One non-zero sample on the left puts the whole block's time in the tail sum.
        if (anyNonZero) {
            tailTime += elapsed;
            ++tailBlocks;
        } else {
            silenceTime += elapsed;
            ++silenceBlocks;
        }
    }
    // Either kind of block may be missing, for example when the tail outlasts the run. Its figure
    // then stays 0.0 instead of dividing by zero.
    if (tailBlocks) figures.tailNsPerFrame = nsPerFrame(tailTime, tailBlocks * kBlockFrames);
    if (silenceBlocks) figures.silenceNsPerFrame = nsPerFrame(silenceTime, silenceBlocks * kBlockFrames);
    return figures;
}

}  // namespace

int main()
{
    const PluginEntry entry = pluginEntry();
    AEffect* effect = entry ? entry(RecordingHost::callback) : nullptr;
    // Covers both a library that gave no entry point and an entry point that returned no instance.
    if (!effect) {
        std::fprintf(stderr, "subnormal_tail: %s\n", pluginLoadError().c_str());
        return 1;
    }
    const TailFigures f = measure(effect);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    std::printf("Resonant tail after loud noise (Resonance 1, Centre 0, Blend 1, %d-frame blocks at %.0f Hz):\n",
                kBlockFrames, static_cast<double>(kSampleRate));
    std::printf("  subnormal float outputs written: %ld in %ld blocks, the last %.2f s after the input stopped\n",
                f.subnormalSamples, f.blocksWithSubnormals, f.lastSubnormalSeconds);
    std::printf("  ns per frame: noise %.1f, decaying tail %.1f, digital silence %.1f\n", f.noiseNsPerFrame,
                f.tailNsPerFrame, f.silenceNsPerFrame);
    // The figures are only reported: no threshold turns a slow tail into a failing exit code.
    return 0;
}
