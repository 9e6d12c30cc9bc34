// The VST3 and CLAP modules' process calls against the VST2 library's, in
// ns per frame, printed one per line as "<subject> <scenario> <ns per
// frame>" and then the ratios: steady parameters in 512-frame blocks, and
// Centre changed every 64 frames (the VST3 and CLAP hosts' change points
// inside a 512-frame block, the VST2 host's blocks cut at the same frames).
// They run in turns, three rounds, each figure the least of its rounds.

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/BenchScenarios.h"
#include "plugin/Parameters.h"
#include "tests/support/Vst2Reference.h"
#include "tests/clap/ClapTestHost.h"
#include "tests/vst3/Vst3TestHost.h"

namespace {

double timeVst2(Scenario scenario)
{
    Vst2Reference vst2;
    vst2.start(static_cast<float>(kBenchSampleRate));
    std::vector<float> outLeft(kBenchBlockFrames), outRight(kBenchBlockFrames);
    float* outs[] = { outLeft.data(), outRight.data() };
    AEffect* effect = vst2.effect;
    return benchNsPerFrame(scenario,
        [&](const float* left, const float* right, int32_t frames) {
            float* ins[] = { const_cast<float*>(left), const_cast<float*>(right) };
            effect->processReplacing(effect, ins, outs, frames);
        },
        [&](int32_t block) { effect->setParameter(effect, kCentre, automatedCentre(block)); });
}

// The VST3 host plays whole 512-frame blocks; under automation64 each
// carries the eight changes the VST2 host made between its 64-frame calls.
double timeVst3(Scenario scenario)
{
    Vst3TestInstance plugin;
    plugin.start(kBenchSampleRate, kBenchBlockFrames);
    StereoBlock<float> out(kBenchBlockFrames);
    const bool automated = scenario == Scenario::automation64;
    const Scenario played = automated ? Scenario::automation : scenario;
    TestChanges changes;
    changes.add(kCentre, 0, 0.5);
    TestQueue& centre = changes.queues.front();
    centre.points.resize(kSmallBlocksPerBlock);
    const double ns = benchNsPerFrame(played,
        [&](const float* left, const float* right, int32_t frames) {
            float* ins[] = { const_cast<float*>(left), const_cast<float*>(right) };
            AudioBusBuffers inBus{ 2, 0, { ins } }, outBus{ 2, 0, { out.channels } };
            ProcessData data{};
            data.numSamples = frames;
            data.numInputs = data.numOutputs = 1;
            data.inputs = &inBus;
            data.outputs = &outBus;
            data.inputParameterChanges = automated ? changes.changes() : nullptr;
            plugin.p().process(plugin.processor, data);
        },
        [&](int32_t block) {
            for (int32_t s = 0; s < kSmallBlocksPerBlock; ++s)
                centre.points[static_cast<size_t>(s)] = { s * kSmallBlockFrames, automatedCentre(block * kSmallBlocksPerBlock + s) };
        });
    plugin.stop();
    return ns;
}

// The CLAP host plays whole 512-frame blocks; under automation64 each
// carries eight value events for Centre, in plain units.
double timeClap(Scenario scenario)
{
    TestClapPlugin plugin;
    plugin.start(kBenchSampleRate, kBenchBlockFrames);
    std::vector<float> outLeft(kBenchBlockFrames), outRight(kBenchBlockFrames);
    float* outs[] = { outLeft.data(), outRight.data() };
    const bool automated = scenario == Scenario::automation64;
    const Scenario played = automated ? Scenario::automation : scenario;
    TestEventList events;
    for (int32_t s = 0; s < kSmallBlocksPerBlock; ++s) events.add(kCentre, static_cast<uint32_t>(s * kSmallBlockFrames), 800.0);
    const double ns = benchNsPerFrame(played,
        [&](const float* left, const float* right, int32_t frames) {
            float* ins[] = { const_cast<float*>(left), const_cast<float*>(right) };
            clap_audio_buffer_t in{ ins, nullptr, 2, 0, 0 }, out{ outs, nullptr, 2, 0, 0 };
            clap_process_t process{};
            process.frames_count = static_cast<uint32_t>(frames);
            process.audio_inputs = &in;
            process.audio_outputs = &out;
            process.audio_inputs_count = process.audio_outputs_count = 1;
            process.in_events = automated ? events.events() : nullptr;
            plugin.plugin->process(plugin.plugin, &process);
        },
        [&](int32_t block) {
            for (int32_t s = 0; s < kSmallBlocksPerBlock; ++s)
                events.values[static_cast<size_t>(s)].value =
                    plainFromNormalized(kCentre, automatedCentre(block * kSmallBlocksPerBlock + s));
        });
    plugin.stop();
    return ns;
}

}  // namespace

int main()
{
    if (vst3Module().factory == nullptr || clapPluginFactory() == nullptr || !pluginEntry()) {
        std::fprintf(stderr, "%s %s %s\n", vst3Module().error.c_str(), clapModule().error.c_str(), pluginLoadError().c_str());
        return 1;
    }
    for (Scenario scenario : { Scenario::steady, Scenario::automation64 }) {
        double vst2 = 1e30, vst3 = 1e30, clap = 1e30;
        for (int round = 0; round < 3; ++round) {
            vst2 = std::min(vst2, timeVst2(scenario));
            vst3 = std::min(vst3, timeVst3(scenario));
            clap = std::min(clap, timeClap(scenario));
        }
        const char* name = scenarioName(scenario);
        std::printf("vst2 %s %.2f\nvst3 %s %.2f\nclap %s %.2f\nvst3/vst2 %s %.3f\nclap/vst2 %s %.3f\n", name, vst2, name, vst3,
                    name, clap, name, vst3 / vst2, name, clap / vst2);
        std::fflush(stdout);
    }
    return 0;
}
