// Native timings of the audio path, in ns per frame: the literal per-sample
// voice kept by the tests, the shipped plug-in through processReplacing, and
// the peer (the `caps` AutoFilter through its LADSPA descriptor), each at
// steady parameters, under continuous automation (in 512- and in 64-frame
// blocks) and over a silence tail.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/BenchScenarios.h"
#include "bench/PeerAutoFilter.h"
#include "plugin/PluginInstance.h"
#include "tests/dsp/ReferenceVoice.h"
#include "tests/support/RecordingHost.h"

namespace {

// One benchmark iteration takes the figure as bench/BenchScenarios.h
// describes; it is reported as the iteration's time and as ns_per_frame.
template <typename Process, typename Automate>
void timeScenario(benchmark::State& state, Scenario scenario, Process process, Automate automate)
{
    double nsPerFrame = 0.0;
    for (auto _ : state) {
        nsPerFrame = benchNsPerFrame(scenario, process, automate);
        // The library expects seconds here. The time stands for one play-through made of the
        // fastest windows, not for all passes together: kBenchFrames is 107 * 8 * 512 = 438272, so
        // 10 ns per frame is reported as about 4.38 ms.
        state.SetIterationTime(nsPerFrame * 1e-9 * kBenchFrames);
    }
    state.counters["ns_per_frame"] = nsPerFrame;
}

// Exponential map from normalized Centre to Hz: 0 gives 80, 0.5 gives 800 and 1 gives 8000.
// automatedCentre stays within 0.2 to 0.8, so the peer is sent about 201 to 3185 Hz.
double centreHz(float normalized)
{
    return 80.0 * std::pow(100.0, static_cast<double>(normalized));
}

void referenceVoice(benchmark::State& state, Scenario scenario)
{
    ReferenceVoice voice;
    voice.prepare(kBenchSampleRate);
    std::vector<float> outLeft(kBenchBlockFrames), outRight(kBenchBlockFrames);
    timeScenario(state, scenario,
        [&](const float* left, const float* right, int32_t frames) {
            for (int32_t i = 0; i < frames; ++i) {
                // The same double-precision mean that mixToMono forms for the plug-in, so both
                // voices filter the same signal.
                const double out = voice.processSample((static_cast<double>(right[i]) + left[i]) * 0.5);
                outLeft[i] = static_cast<float>(out);
                outRight[i] = static_cast<float>(out);
            }
            // Makes the compiler assume the samples are read; otherwise it could drop the work
            // being timed.
            benchmark::DoNotOptimize(outLeft.data());
        },
        [&](int32_t block) { voice.targets[kCentre] = automatedCentre(block); });
}

void shippedPlugin(benchmark::State& state, Scenario scenario)
{
    AEffect* effect = createPluginInstance(RecordingHost::callback);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kBenchSampleRate));
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    std::vector<float> outLeft(kBenchBlockFrames), outRight(kBenchBlockFrames);
    float* outs[] = { outLeft.data(), outRight.data() };
    timeScenario(state, scenario,
        [&](const float* left, const float* right, int32_t frames) {
            float* ins[] = { const_cast<float*>(left), const_cast<float*>(right) };
            // processReplacing copies the parameter store at its start, so a Centre set just
            // before begins its glide in this block; under automation64 that makes eight changes
            // per 512 frames. Only outs is written, which keeps the shared noise intact for later
            // passes.
            effect->processReplacing(effect, ins, outs, frames);
            benchmark::DoNotOptimize(outLeft.data());
        },
        [&](int32_t block) { effect->setParameter(effect, kCentre, automatedCentre(block)); });
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

void peerAutoFilter(benchmark::State& state, Scenario scenario)
{
    PeerAutoFilter peer;
    if (!peer.load("/usr/lib/ladspa/caps.so", static_cast<unsigned long>(kBenchSampleRate))) {
        state.SkipWithError("caps AutoFilter not found (install Debian's caps package)");
        // load may have failed with the library already open, so it is released here too. The
        // return keeps the state loop from being entered after the error.
        peer.unload();
        return;
    }
    std::vector<float> out(kBenchBlockFrames);
    timeScenario(state, scenario,
        [&](const float* left, const float*, int32_t frames) {
            // The peer is mono: it filters the left channel alone, so its figure includes no
            // mixdown and no second output.
            peer.run(left, out.data(), frames);
            benchmark::DoNotOptimize(out.data());
        },
        // Its control range ends at 3800 Hz.
        [&](int32_t block) { peer.setCentreHz(static_cast<float>(std::min(centreHz(automatedCentre(block)), 3800.0))); });
    peer.unload();
}

void configure(benchmark::internal::Benchmark* b)
{
    // Without UseManualTime the time passed to SetIterationTime would be ignored. One iteration is
    // enough, since benchNsPerFrame already repeats the signal and keeps the least times.
    b->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
}

}  // namespace

// Each capture is a benchmark of its own, named like referenceVoice/steady, and builds a fresh
// subject, so no filter state or Centre carries over between scenarios.
BENCHMARK_CAPTURE(referenceVoice, steady, Scenario::steady)->Apply(configure);
BENCHMARK_CAPTURE(referenceVoice, automation, Scenario::automation)->Apply(configure);
BENCHMARK_CAPTURE(referenceVoice, automation64, Scenario::automation64)->Apply(configure);
BENCHMARK_CAPTURE(referenceVoice, silence, Scenario::silence)->Apply(configure);
BENCHMARK_CAPTURE(shippedPlugin, steady, Scenario::steady)->Apply(configure);
BENCHMARK_CAPTURE(shippedPlugin, automation, Scenario::automation)->Apply(configure);
BENCHMARK_CAPTURE(shippedPlugin, automation64, Scenario::automation64)->Apply(configure);
BENCHMARK_CAPTURE(shippedPlugin, silence, Scenario::silence)->Apply(configure);
BENCHMARK_CAPTURE(peerAutoFilter, steady, Scenario::steady)->Apply(configure);
BENCHMARK_CAPTURE(peerAutoFilter, automation, Scenario::automation)->Apply(configure);
BENCHMARK_CAPTURE(peerAutoFilter, automation64, Scenario::automation64)->Apply(configure);
BENCHMARK_CAPTURE(peerAutoFilter, silence, Scenario::silence)->Apply(configure);

BENCHMARK_MAIN();
