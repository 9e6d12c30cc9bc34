// tamarok-vst3-render: the generated sawtooth chord through a VST3 module, as
// a VST3 host plays it, into a WAV file; what tamarok-host's render does for
// a VST2 plug-in with the same input, so the two files can be compared.
//
//   tamarok-vst3-render MODULE OUT.wav [--program NAME] [--seconds S]
//
// The module is the binary inside a bundle (Contents/x86_64-linux/*.so or
// Contents/x86_64-win/*.vst3). The program is chosen through the module's
// program-change parameter before processing starts, as the VST2 host
// chooses it before it switches the plug-in on.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/LibraryLoader.h"
#include "tools/TestSignal.h"
#include "tools/WavFile.h"
#include "vst3/Vst3Abi.h"

namespace {

constexpr uint32_t kSampleRate = 44100;
constexpr int32_t kBlockFrames = 512;

template <typename Vtbl>
const Vtbl& vtableOf(void* object)
{
    return **static_cast<const Vtbl* const*>(object);
}

int failWith(const std::string& message)
{
    std::fprintf(stderr, "tamarok-vst3-render: %s\n", message.c_str());
    return 1;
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: tamarok-vst3-render MODULE OUT.wav [--program NAME] [--seconds S]\n");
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
    using GetFactory = FUnknown* (*)();
    const auto getFactory = reinterpret_cast<GetFactory>(findLibrarySymbol(library, "GetPluginFactory"));
    FUnknown* factory = getFactory != nullptr ? getFactory() : nullptr;
    if (factory == nullptr) return failWith(modulePath + ": no plug-in factory");
    const auto& f = vtableOf<IPluginFactory3Vtbl>(factory);
    PClassInfo info{};
    void* component = nullptr;
    if (f.getClassInfo(factory, 0, &info) != kResultOk ||
        f.createInstance(factory, reinterpret_cast<const char*>(&info.cid), reinterpret_cast<const char*>(&kIComponentIid),
                         &component) != kResultOk)
        return failWith(modulePath + ": the factory makes no component");
    const auto& c = vtableOf<IComponentVtbl>(component);
    void* processor = nullptr;
    void* controller = nullptr;
    c.queryInterface(component, kIAudioProcessorIid, &processor);
    c.queryInterface(component, kIEditControllerIid, &controller);
    if (processor == nullptr || controller == nullptr) return failWith(modulePath + ": no processor and controller in one");
    c.initialize(component, nullptr);
    const auto& p = vtableOf<IAudioProcessorVtbl>(processor);

    if (!program.empty()) {
        ParamID id = 0;
        ParamValue value = 0.0;
        if (!programValue(controller, program, id, value)) return failWith(modulePath + ": no program " + program);
        vtableOf<IEditControllerVtbl>(controller).setParamNormalized(controller, id, value);
    }

    const size_t frames = static_cast<size_t>(std::llround(seconds * kSampleRate));
    const WavAudio input = makeTestSignal(TestSignalKind::saw, kSampleRate, frames);
    WavAudio output;
    output.sampleRate = kSampleRate;
    output.channels.assign(2, std::vector<double>(frames, 0.0));

    ProcessSetup setup{ 0, kSample32, kBlockFrames, static_cast<double>(kSampleRate) };
    if (p.setupProcessing(processor, setup) != kResultOk) return failWith(modulePath + ": refuses 44100 Hz");
    c.setActive(component, 1);
    p.setProcessing(processor, 1);
    std::vector<float> in[2] = { std::vector<float>(kBlockFrames), std::vector<float>(kBlockFrames) };
    std::vector<float> out[2] = { std::vector<float>(kBlockFrames), std::vector<float>(kBlockFrames) };
    float* inChannels[2] = { in[0].data(), in[1].data() };
    float* outChannels[2] = { out[0].data(), out[1].data() };
    for (size_t start = 0; start < frames; start += kBlockFrames) {
        const size_t count = std::min<size_t>(kBlockFrames, frames - start);
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < count; ++i) in[ch][i] = static_cast<float>(input.channels[ch][start + i]);
        AudioBusBuffers inBus{ 2, 0, { inChannels } }, outBus{ 2, 0, { outChannels } };
        ProcessData data{};
        data.symbolicSampleSize = kSample32;
        data.numSamples = static_cast<int32_t>(count);
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        if (p.process(processor, data) != kResultOk) return failWith(modulePath + ": a process call failed");
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < count; ++i) output.channels[ch][start + i] = out[ch][i];
    }
    p.setProcessing(processor, 0);
    c.setActive(component, 0);
    c.terminate(component);
    for (void* object : { controller, processor, component }) vtableOf<FUnknownVtbl>(object).release(object);

    if (!writeWavFile(outPath, output, error)) return failWith(error);
    return 0;
}
