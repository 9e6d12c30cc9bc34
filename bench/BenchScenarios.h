#pragma once
// The signal, the four situations and the way every timing here is taken,
// shared by the native benchmark and the timing program under Wine so that
// their figures compare: 10 s of stereo noise at 44100 Hz in 512-frame blocks
// (64-frame blocks under automation64).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

constexpr double kBenchSampleRate = 44100.0;
constexpr int32_t kBenchBlockFrames = 512;
constexpr int32_t kWindowBlocks = 8;  // about 93 ms of audio, timed as one
constexpr int32_t kBenchWindows = static_cast<int32_t>(10 * kBenchSampleRate / kBenchBlockFrames / kWindowBlocks);
constexpr int32_t kBenchBlocks = kBenchWindows * kWindowBlocks;
constexpr int32_t kBenchFrames = kBenchBlocks * kBenchBlockFrames;
constexpr int32_t kLoudLeadInBlocks = static_cast<int32_t>(2 * kBenchSampleRate / kBenchBlockFrames);

enum class Scenario {
    steady,        // parameters left alone: every glide settles
    automation,    // Centre changed before every block: the glides never settle
    automation64,  // the same in 64-frame blocks, each with its own change
    silence,       // silence after loud noise: the filter rings out to nothing
};

constexpr Scenario kScenarios[] = { Scenario::steady, Scenario::automation, Scenario::automation64, Scenario::silence };

// The small blocks of automation64: a host with a short buffer, or one that
// splits its buffer at every automation point.
constexpr int32_t kSmallBlockFrames = 64;
constexpr int32_t kSmallBlocksPerBlock = kBenchBlockFrames / kSmallBlockFrames;

inline const char* scenarioName(Scenario s)
{
    switch (s) {
    case Scenario::steady: return "steady";
    case Scenario::automation: return "automation";
    case Scenario::automation64: return "automation64";
    case Scenario::silence: return "silence";
    }
    return "";
}

struct BenchSignal {
    std::vector<float> left, right, silence;

    BenchSignal() : left(kBenchFrames), right(kBenchFrames), silence(kBenchFrames, 0.0f)
    {
        std::mt19937 generator(1);
        std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
        for (int32_t i = 0; i < kBenchFrames; ++i) {
            left[i] = uniform(generator);
            right[i] = uniform(generator);
        }
    }
};

// The normalized Centre set before block b under automation: a slow wobble
// around the middle, different in every block.
inline float automatedCentre(int32_t block)
{
    return static_cast<float>(0.5 + 0.3 * std::sin(0.05 * block));
}

inline const BenchSignal& benchSignal()
{
    static const BenchSignal s;
    return s;
}

constexpr int kBenchPasses = 7;

// ns per frame of one scenario. `process(left, right, frames)` plays one
// block; `automate(block)` sets Centre before it under automation. The 10 s
// are played kBenchPasses times, each window of blocks timed in every pass,
// and the least time of each window counts: on a machine shared with other
// work, some pass runs each window undisturbed.
template <typename Process, typename Automate>
double benchNsPerFrame(Scenario scenario, Process process, Automate automate)
{
    using Clock = std::chrono::steady_clock;
    const BenchSignal& s = benchSignal();
    const bool silent = scenario == Scenario::silence;
    const float* left = silent ? s.silence.data() : s.left.data();
    const float* right = silent ? s.silence.data() : s.right.data();
    std::vector<double> fastest(kBenchWindows, 1e30);
    for (int pass = 0; pass < kBenchPasses; ++pass) {
        if (silent)
            for (int32_t b = 0; b < kLoudLeadInBlocks; ++b)
                process(s.left.data() + b * kBenchBlockFrames, s.right.data() + b * kBenchBlockFrames, kBenchBlockFrames);
        for (int32_t w = 0; w < kBenchWindows; ++w) {
            const Clock::time_point start = Clock::now();
            for (int32_t b = w * kWindowBlocks; b < (w + 1) * kWindowBlocks; ++b) {
                const int32_t start = b * kBenchBlockFrames;
                if (scenario == Scenario::automation64) {
                    for (int32_t s = 0; s < kSmallBlocksPerBlock; ++s) {
                        automate(b * kSmallBlocksPerBlock + s);
                        process(left + start + s * kSmallBlockFrames, right + start + s * kSmallBlockFrames,
                                kSmallBlockFrames);
                    }
                    continue;
                }
                if (scenario == Scenario::automation) automate(b);
                process(left + start, right + start, kBenchBlockFrames);
            }
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            fastest[w] = std::min(fastest[w], elapsed);
        }
    }
    double total = 0.0;
    for (double t : fastest) total += t;
    return total * 1e9 / kBenchFrames;
}
