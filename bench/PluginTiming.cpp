// Timings of the plug-in library as a host drives it, in ns per frame,
// printed one per line as "<subject> <scenario> <ns per frame>": built for
// Windows as dll_timing and run under Wine, built for Linux as so_timing.
// - plugin: Tamarok84.dll or Tamarok84.so loaded and driven through
//   VSTPluginMain and processReplacing, as a host drives it;
// - reference: the literal per-sample voice of the tests, built with the
//   platform's compiler and its C runtime's pow, exp, log and tan;
// - sse2: this program's own static copy of the plug-in's code, linked with
//   the AVX2 choice turned off (BaselineOnly.cpp): the SSE2 path.
// Each figure is taken as bench/BenchScenarios.h describes.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/BenchScenarios.h"
#include "plugin/PluginInstance.h"
#include "tests/dsp/ReferenceVoice.h"
#include "tests/support/DllHost.h"

namespace {

volatile float sink;  // keeps the reference's output alive

double timeEffect(AEffect* effect, Scenario scenario)
{
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kBenchSampleRate));
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    std::vector<float> outLeft(kBenchBlockFrames), outRight(kBenchBlockFrames);
    float* outs[] = { outLeft.data(), outRight.data() };
    return benchNsPerFrame(scenario,
        [&](const float* left, const float* right, int32_t frames) {
            float* ins[] = { const_cast<float*>(left), const_cast<float*>(right) };
            effect->processReplacing(effect, ins, outs, frames);
        },
        [&](int32_t block) { effect->setParameter(effect, kCentre, automatedCentre(block)); });
}

double timeReference(Scenario scenario)
{
    ReferenceVoice voice;
    voice.prepare(kBenchSampleRate);
    std::vector<float> outLeft(kBenchBlockFrames), outRight(kBenchBlockFrames);
    return benchNsPerFrame(scenario,
        [&](const float* left, const float* right, int32_t frames) {
            for (int32_t i = 0; i < frames; ++i) {
                const double out = voice.processSample((static_cast<double>(right[i]) + left[i]) * 0.5);
                outLeft[i] = static_cast<float>(out);
                outRight[i] = static_cast<float>(out);
            }
            sink = outLeft[0];
        },
        [&](int32_t block) { voice.targets[kCentre] = automatedCentre(block); });
}

}  // namespace

int main()
{
    if (!pluginEntry()) {
        std::fprintf(stderr, "%s\n", pluginLoadError().c_str());
        return 1;
    }
    for (Scenario scenario : kScenarios) {
        DllInstance library;
        std::printf("plugin %s %.2f\n", scenarioName(scenario), timeEffect(library.effect, scenario));

        AEffect* linked = createPluginInstance(RecordingHost::callback);
        std::printf("sse2 %s %.2f\n", scenarioName(scenario), timeEffect(linked, scenario));
        linked->dispatcher(linked, effClose, 0, 0, nullptr, 0.0f);

        std::printf("reference %s %.2f\n", scenarioName(scenario), timeReference(scenario));
        std::fflush(stdout);
    }
    return 0;
}
