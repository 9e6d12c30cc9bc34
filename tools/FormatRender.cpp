// tamarok-format-render: the generated sawtooth chord through a VST3 or CLAP
// module, as a host of that format plays it, into a WAV file; what
// tamarok-host's render does for a VST2 plug-in with the same input, so the
// files can be compared.
//
//   tamarok-format-render MODULE OUT.wav [--program NAME] [--seconds S]
//
// The module is a VST3 bundle's binary (Contents/x86_64-linux/*.so or
// Contents/x86_64-win/*.vst3) or a .clap file; its exports say which. The
// program is chosen before processing starts, as the VST2 host chooses it
// before it switches the plug-in on: through the VST3 program-change
// parameter, or as the CLAP preset of that name.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/LibraryLoader.h"
#include "tools/TestSignal.h"
#include "tools/WavFile.h"
#include "clap/ClapAbi.h"
#include "vst3/Vst3Abi.h"

namespace {

constexpr uint32_t kSampleRate = 44100;
constexpr int32_t kBlockFrames = 512;

template <typename Vtbl>
const Vtbl& vtableOf(void* object)
{
    return **static_cast<const Vtbl* const*>(object);
}

// The program-change parameter's value for a program name; false when the
// module has no such parameter or program.
bool programValue(void* controller, const std::string& name, ParamID& id, ParamValue& value)
{
    const auto& e = vtableOf<IEditControllerVtbl>(controller);
    for (int32_t i = 0; i < e.getParameterCount(controller); ++i) {
        ParameterInfo3 info{};
        if (e.getParameterInfo(controller, i, info) != kResultOk || (info.flags & kIsProgramChange) == 0) continue;
        std::u16string text(name.begin(), name.end());
        if (e.getParamValueByString(controller, info.id, text.data(), value) != kResultOk) return false;
        id = info.id;
        return true;
    }
    return false;
}

// The input through the host's process call in blocks; `process` plays one
// block of stereo floats.
template <typename Process>
void renderBlocks(const WavAudio& input, WavAudio& output, Process process)
{
    const size_t frames = input.frameCount();
    std::vector<float> in[2] = { std::vector<float>(kBlockFrames), std::vector<float>(kBlockFrames) };
    std::vector<float> out[2] = { std::vector<float>(kBlockFrames), std::vector<float>(kBlockFrames) };
    float* inChannels[2] = { in[0].data(), in[1].data() };
    float* outChannels[2] = { out[0].data(), out[1].data() };
    for (size_t start = 0; start < frames; start += kBlockFrames) {
        const size_t count = std::min<size_t>(kBlockFrames, frames - start);
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < count; ++i) in[ch][i] = static_cast<float>(input.channels[ch][start + i]);
        process(inChannels, outChannels, static_cast<uint32_t>(count));
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < count; ++i) output.channels[ch][start + i] = out[ch][i];
    }
}

bool renderThroughVst3(void* library, const std::string& program, const WavAudio& input, WavAudio& output, std::string& error)
{
    using GetFactory = FUnknown* (*)();
    const auto getFactory = reinterpret_cast<GetFactory>(findLibrarySymbol(library, "GetPluginFactory"));
    FUnknown* factory = getFactory != nullptr ? getFactory() : nullptr;
    const auto& f = vtableOf<IPluginFactory3Vtbl>(factory);
    PClassInfo info{};
    void* component = nullptr;
    if (f.getClassInfo(factory, 0, &info) != kResultOk ||
        f.createInstance(factory, reinterpret_cast<const char*>(&info.cid), reinterpret_cast<const char*>(&kIComponentIid),
                         &component) != kResultOk) {
        error = "the factory makes no component";
        return false;
    }
    const auto& c = vtableOf<IComponentVtbl>(component);
    void* processor = nullptr;
    void* controller = nullptr;
    c.queryInterface(component, kIAudioProcessorIid, &processor);
    c.queryInterface(component, kIEditControllerIid, &controller);
    if (processor == nullptr || controller == nullptr) {
        error = "no processor and controller in one";
        return false;
    }
    c.initialize(component, nullptr);
    const auto& p = vtableOf<IAudioProcessorVtbl>(processor);
    if (!program.empty()) {
        ParamID id = 0;
        ParamValue value = 0.0;
        if (!programValue(controller, program, id, value)) {
            error = "no program " + program;
            return false;
        }
        vtableOf<IEditControllerVtbl>(controller).setParamNormalized(controller, id, value);
    }
    ProcessSetup setup{ 0, kSample32, kBlockFrames, static_cast<double>(kSampleRate) };
    if (p.setupProcessing(processor, setup) != kResultOk) {
        error = "refuses 44100 Hz";
        return false;
    }
    c.setActive(component, 1);
    p.setProcessing(processor, 1);
    renderBlocks(input, output, [&](float** ins, float** outs, uint32_t frames) {
        AudioBusBuffers inBus{ 2, 0, { ins } }, outBus{ 2, 0, { outs } };
        ProcessData data{};
        data.symbolicSampleSize = kSample32;
        data.numSamples = static_cast<int32_t>(frames);
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        p.process(processor, data);
    });
    p.setProcessing(processor, 0);
    c.setActive(component, 0);
    c.terminate(component);
    for (void* object : { controller, processor, component }) vtableOf<FUnknownVtbl>(object).release(object);
    return true;
}

const void* CLAPCALL noHostExtension(const clap_host_t*, const char*)
{
    return nullptr;
}

void CLAPCALL noHostRequest(const clap_host_t*) {}

bool renderThroughClap(const clap_plugin_entry_t& entry, const std::string& path, const std::string& program,
                       const WavAudio& input, WavAudio& output, std::string& error)
{
    if (!entry.init(path.c_str())) {
        error = "init refused";
        return false;
    }
    const auto* factory = static_cast<const clap_plugin_factory_t*>(entry.get_factory(kClapPluginFactoryId));
    const clap_plugin_descriptor_t* descriptor = factory != nullptr ? factory->get_plugin_descriptor(factory, 0) : nullptr;
    const clap_host_t host = { kClapVersion, nullptr, "tamarok-format-render", "Tamarok84 DSP", "", "1",
                               noHostExtension, noHostRequest, noHostRequest, noHostRequest };
    const clap_plugin_t* plugin = descriptor != nullptr ? factory->create_plugin(factory, &host, descriptor->id) : nullptr;
    if (plugin == nullptr || !plugin->init(plugin)) {
        error = "the factory makes no plug-in";
        return false;
    }
    if (!program.empty()) {
        const auto* load = static_cast<const clap_plugin_preset_load_t*>(plugin->get_extension(plugin, kClapExtPresetLoad));
        if (load == nullptr || !load->from_location(plugin, kClapPresetDiscoveryLocationPlugin, nullptr, program.c_str())) {
            error = "no preset " + program;
            return false;
        }
    }
    if (!plugin->activate(plugin, kSampleRate, 1, kBlockFrames) || !plugin->start_processing(plugin)) {
        error = "refuses 44100 Hz";
        return false;
    }
    renderBlocks(input, output, [&](float** ins, float** outs, uint32_t frames) {
        clap_audio_buffer_t inBuffer{ ins, nullptr, 2, 0, 0 }, outBuffer{ outs, nullptr, 2, 0, 0 };
        clap_process_t process{};
        process.frames_count = frames;
        process.audio_inputs = &inBuffer;
        process.audio_outputs = &outBuffer;
        process.audio_inputs_count = process.audio_outputs_count = 1;
        plugin->process(plugin, &process);
    });
    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
    entry.deinit();
    return true;
}

int failWith(const std::string& message)
{
    std::fprintf(stderr, "tamarok-format-render: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: tamarok-format-render MODULE OUT.wav [--program NAME] [--seconds S]\n");
        return 2;
    }
    const std::string modulePath = argv[1], outPath = argv[2];
    std::string program;
    double seconds = 4.0;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--program") program = argv[i + 1];
        else if (option == "--seconds") seconds = std::atof(argv[i + 1]);
        else return failWith("unknown option " + option);
    }

    quietLibraryLoadFailures();
    std::string error;
    void* library = loadLibraryFile(modulePath, error);
    if (library == nullptr) return failWith(modulePath + ": " + error);

    const size_t frames = static_cast<size_t>(std::llround(seconds * kSampleRate));
    const WavAudio input = makeTestSignal(TestSignalKind::saw, kSampleRate, frames);
    WavAudio output;
    output.sampleRate = kSampleRate;
    output.channels.assign(2, std::vector<double>(frames, 0.0));

    bool rendered = false;
    if (const auto* clapEntry = static_cast<const clap_plugin_entry_t*>(findLibrarySymbol(library, "clap_entry")))
        rendered = renderThroughClap(*clapEntry, modulePath, program, input, output, error);
    else if (findLibrarySymbol(library, "GetPluginFactory") != nullptr)
        rendered = renderThroughVst3(library, program, input, output, error);
    else
        error = "neither a VST3 nor a CLAP module";
    if (!rendered) return failWith(modulePath + ": " + error);
    if (!writeWavFile(outPath, output, error)) return failWith(error);
    return 0;
}
