// render: audio through the plug-in, from a WAV file or a generated signal
// into a WAV file, driven as a host drives it during playback.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tools/Commands.h"
#include "tools/FileBytes.h"
#include "tools/PluginHost.h"
#include "tools/PluginPresets.h"
#include "tools/StateOptions.h"
#include "tools/TestSignal.h"
#include "tools/WavFile.h"

namespace {

constexpr char kCommand[] = "render";
constexpr double kDefaultSeconds = 4.0;
constexpr int64_t kDefaultSampleRate = 44100;
constexpr int64_t kDefaultBlockFrames = 512;
constexpr int64_t kLowestSampleRate = 1000;
constexpr int64_t kHighestSampleRate = 1000000;
constexpr int64_t kLargestBlockFrames = 65536;
constexpr double kLongestSeconds = 3600.0;

struct RenderSettings {
    std::string pluginPath;
    std::string inputPath;  // empty with a generated input
    std::string outputPath;
    bool generate = false;
    TestSignalKind signal = TestSignalKind::saw;
    double seconds = kDefaultSeconds;
    bool secondsGiven = false;
    int64_t sampleRate = kDefaultSampleRate;
    bool rateGiven = false;
    int64_t blockFrames = kDefaultBlockFrames;
    bool doublePrecision = false;
    bool formatGiven = false;
    SampleFormat format = SampleFormat::float32;
    std::string saveStatePath;
    std::string savePresetPath;
    std::string saveBankPath;
    std::vector<StateStep> steps;
};

// Reads the command line; false with `error` set when it does not add up.
bool parseSettings(CommandLine& line, RenderSettings& settings, std::string& error)
{
    std::vector<std::string> positional;
    std::string value;
    while (!line.done()) {
        const std::string argument = line.take();
        if (isStateOption(argument)) {
            if (!takeStateOption(argument, line, settings.steps, error)) return false;
        } else if (argument == "--generate") {
            if (!line.takeValue(argument, value, error)) return false;
            if (!testSignalFromName(value, settings.signal)) {
                error = "--generate " + value + ": the signals are noise and saw";
                return false;
            }
            settings.generate = true;
        } else if (argument == "--seconds") {
            if (!line.takeValue(argument, value, error)) return false;
            if (!parseNumber(value, settings.seconds) || settings.seconds <= 0.0 || settings.seconds > kLongestSeconds) {
                error = "--seconds " + value + ": give a number of seconds above 0, at most 3600";
                return false;
            }
            settings.secondsGiven = true;
        } else if (argument == "--rate") {
            if (!line.takeValue(argument, value, error)) return false;
            if (!parseInteger(value, kLowestSampleRate, kHighestSampleRate, settings.sampleRate)) {
                error = "--rate " + value + ": give a whole number of hertz from 1000 to 1000000";
                return false;
            }
            settings.rateGiven = true;
        } else if (argument == "--block") {
            if (!line.takeValue(argument, value, error)) return false;
            if (!parseInteger(value, 1, kLargestBlockFrames, settings.blockFrames)) {
                error = "--block " + value + ": give a number of frames from 1 to 65536";
                return false;
            }
        } else if (argument == "--double") {
            settings.doublePrecision = true;
        } else if (argument == "--format") {
            if (!line.takeValue(argument, value, error)) return false;
            if (!sampleFormatFromName(value, settings.format)) {
                error = "--format " + value + ": the formats are pcm16, pcm24 and float";
                return false;
            }
            settings.formatGiven = true;
        } else if (argument == "--save-state") {
            if (!line.takeValue(argument, settings.saveStatePath, error)) return false;
        } else if (argument == "--save-preset") {
            if (!line.takeValue(argument, settings.savePresetPath, error)) return false;
        } else if (argument == "--save-bank") {
            if (!line.takeValue(argument, settings.saveBankPath, error)) return false;
        } else if (isOption(argument)) {
            error = "unknown option " + argument;
            return false;
        } else {
            positional.push_back(argument);
        }
    }
    const size_t expected = settings.generate ? 2 : 3;
    if (positional.size() != expected) {
        error = settings.generate ? "expected " TAMAROK_PLUGIN_ARGUMENT " OUT.wav with --generate"
                                   : "expected " TAMAROK_PLUGIN_ARGUMENT " IN.wav OUT.wav";
        return false;
    }
    settings.pluginPath = positional.front();
    settings.outputPath = positional.back();
    if (!settings.generate) settings.inputPath = positional[1];
    return true;
}

// The input as the plug-in will hear it: read or made, at most --seconds long.
bool prepareInput(const RenderSettings& settings, WavAudio& input, std::string& error)
{
    if (settings.generate) {
        const size_t frames = std::max<size_t>(1, static_cast<size_t>(std::llround(settings.seconds * settings.sampleRate)));
        input = makeTestSignal(settings.signal, static_cast<uint32_t>(settings.sampleRate), frames);
        return true;
    }
    if (!readWavFile(settings.inputPath, input, error)) return false;
    // No resampling here: a file is played at the rate it was recorded at.
    if (settings.rateGiven && settings.sampleRate != input.sampleRate) {
        error = settings.inputPath + ": recorded at " + std::to_string(input.sampleRate) +
                " Hz; --rate is for generated input, this host does not resample";
        return false;
    }
    if (settings.secondsGiven) {
        const size_t frames = std::max<size_t>(1, static_cast<size_t>(std::llround(settings.seconds * input.sampleRate)));
        for (std::vector<double>& channel : input.channels) channel.resize(std::min(channel.size(), frames));
    }
    return true;
}

template <typename Sample>
using ProcessEntry = void(VSTCALLBACK*)(AEffect*, Sample**, Sample**, int32_t);

// The audio thread's work: the input in blocks through one process entry
// point. Input channel c hears file channel c; a mono file feeds every
// input, and inputs beyond the file's channels hear silence.
template <typename Sample>
void renderBlocks(AEffect* effect, ProcessEntry<Sample> processEntry, bool accumulates, const WavAudio& input,
                  WavAudio& output, size_t blockFrames)
{
    const size_t inputCount = static_cast<size_t>(std::max(effect->numInputs, 0));
    const size_t outputCount = output.channels.size();
    const size_t frames = input.frameCount();
    std::vector<std::vector<Sample>> inBuffers(inputCount, std::vector<Sample>(blockFrames));
    std::vector<std::vector<Sample>> outBuffers(outputCount, std::vector<Sample>(blockFrames));
    std::vector<Sample*> inPointers, outPointers;
    for (auto& buffer : inBuffers) inPointers.push_back(buffer.data());
    for (auto& buffer : outBuffers) outPointers.push_back(buffer.data());

    for (size_t start = 0; start < frames; start += blockFrames) {
        const size_t count = std::min(blockFrames, frames - start);
        for (size_t c = 0; c < inputCount; ++c) {
            const std::vector<double>* source = nullptr;
            if (c < input.channels.size()) source = &input.channels[c];
            else if (input.channels.size() == 1) source = &input.channels[0];
            for (size_t i = 0; i < count; ++i)
                inBuffers[c][i] = source ? static_cast<Sample>((*source)[start + i]) : Sample(0);
        }
        // The accumulating entry point adds into what the outputs hold.
        if (accumulates)
            for (auto& buffer : outBuffers) std::fill(buffer.begin(), buffer.end(), Sample(0));
        processEntry(effect, inPointers.data(), outPointers.data(), static_cast<int32_t>(count));
        for (size_t c = 0; c < outputCount; ++c)
            for (size_t i = 0; i < count; ++i) output.channels[c][start + i] = outBuffers[c][i];
    }
}

// The bare state chunk, as --load-state takes it back.
bool makeStateFile(const PluginHost& host, std::vector<unsigned char>& bytes, std::string& error)
{
    if (host.saveState(bytes)) return true;
    error = "the plug-in gives no state chunk to save";
    return false;
}

// The state as set up, in each form the command line asks to save.
bool collectSaves(const PluginHost& host, const RenderSettings& settings, std::vector<FileToWrite>& saves,
                  std::string& error)
{
    using MakeFile = bool (*)(const PluginHost&, std::vector<unsigned char>&, std::string&);
    const struct {
        const std::string& path;
        MakeFile make;
    } forms[] = {
        { settings.saveStatePath, makeStateFile },
        { settings.savePresetPath, makeProgramFile },
        { settings.saveBankPath, makeBankFile },
    };
    for (const auto& form : forms) {
        if (form.path.empty()) continue;
        FileToWrite save{ form.path, {} };
        if (!form.make(host, save.bytes, error)) {
            error = settings.pluginPath + ": " + error;
            return false;
        }
        saves.push_back(std::move(save));
    }
    return true;
}

// Resume, then the blocks on an audio thread of their own, as a host plays;
// suspend when they are done.
bool render(const PluginHost& host, const RenderSettings& settings, const WavAudio& input, WavAudio& output,
            std::string& error)
{
    AEffect* effect = host.effect;
    const size_t blockFrames = static_cast<size_t>(settings.blockFrames);
    output.sampleRate = input.sampleRate;
    output.channels.assign(static_cast<size_t>(effect->numOutputs), std::vector<double>(input.frameCount(), 0.0));

    std::thread audioThread;
    if (settings.doublePrecision) {
        if (!(effect->flags & effFlagsCanDoubleReplacing) || !effect->processDoubleReplacing) {
            error = settings.pluginPath + ": the plug-in does not process 64-bit samples";
            return false;
        }
        host.dispatch(effSetProcessPrecision, 0, kVstProcessPrecision64);
        host.dispatch(effMainsChanged, 0, 1);
        host.dispatch(effStartProcess);
        audioThread = std::thread([&] {
            renderBlocks<double>(effect, effect->processDoubleReplacing, false, input, output, blockFrames);
        });
    } else {
        const bool replacing = (effect->flags & effFlagsCanReplacing) && effect->processReplacing;
        if (!replacing && !effect->process) {
            error = settings.pluginPath + ": the plug-in has no 32-bit process entry point";
            return false;
        }
        host.dispatch(effSetProcessPrecision, 0, kVstProcessPrecision32);
        host.dispatch(effMainsChanged, 0, 1);
        host.dispatch(effStartProcess);
        // `replacing` by value: the thread runs on after this block ends.
        audioThread = std::thread([&, replacing] {
            renderBlocks<float>(effect, replacing ? effect->processReplacing : effect->process, !replacing, input,
                                output, blockFrames);
        });
    }
    audioThread.join();
    host.dispatch(effStopProcess);
    host.dispatch(effMainsChanged, 0, 0);
    return true;
}

}  // namespace

const char kRenderUsage[] =
    "render " TAMAROK_PLUGIN_ARGUMENT " (IN.wav | --generate noise|saw) OUT.wav [options]\n"
    "Plays the input through the plug-in, as a host does during playback, and writes\n"
    "what comes out. Nothing is written when anything goes wrong.\n"
    "options:\n"
    "  --generate noise|saw    make the input: white noise or a sawtooth chord\n"
    "  --seconds S             length of the generated input (default 4); with IN.wav,\n"
    "                          render at most its first S seconds\n"
    "  --rate HZ               sample rate of the generated input (default 44100);\n"
    "                          a file plays at its own rate\n"
    "  --block N               frames per process call (default 512)\n"
    "  --double                process 64-bit samples (processDoubleReplacing)\n"
    "  --format pcm16|pcm24|float\n"
    "                          output format (default: the input's; float when generated)\n"
    "  --save-state FILE       save the plug-in's state chunk, as set up, into FILE\n"
    "  --save-preset FILE      save it as a program file (.fxp), as hosts save presets\n"
    "  --save-bank FILE        save it as a bank file (.fxb)\n";

int runRenderCommand(CommandLine& line)
{
    RenderSettings settings;
    std::string error;
    if (!parseSettings(line, settings, error)) return reportUsageError(kCommand, error);

    WavAudio input;
    if (!prepareInput(settings, input, error)) return reportFailure(kCommand, error);

    PluginHost host;
    if (!host.open(settings.pluginPath, error)) return reportFailure(kCommand, error);
    if (host.effect->numOutputs <= 0) return reportFailure(kCommand, settings.pluginPath + ": the plug-in has no outputs");
    host.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(input.sampleRate));
    host.dispatch(effSetBlockSize, 0, static_cast<intptr_t>(settings.blockFrames));
    if (!applyStateSteps(host, settings.steps, error)) return reportFailure(kCommand, error);

    // Saved before any audio plays, so a path that cannot be written fails
    // at once; deleted again when the output cannot be made after all.
    std::vector<FileToWrite> saves;
    if (!collectSaves(host, settings, saves, error) || !writeFilesOrNone(saves, error))
        return reportFailure(kCommand, error);
    auto failAfterSaves = [&](const std::string& message) {
        for (const FileToWrite& save : saves) deleteFile(save.path);
        return reportFailure(kCommand, message);
    };

    WavAudio output;
    output.format = settings.formatGiven ? settings.format : input.format;
    if (!render(host, settings, input, output, error)) return failAfterSaves(error);
    const std::string effectName = host.hostString(effGetEffectName);
    host.close();

    if (!writeWavFile(settings.outputPath, output, error)) return failAfterSaves(error);
    std::printf("%s: %.2f s, %llu frames, %llu channels, %lu Hz, %s, through %s\n", settings.outputPath.c_str(),
                static_cast<double>(output.frameCount()) / output.sampleRate,
                static_cast<unsigned long long>(output.frameCount()),
                static_cast<unsigned long long>(output.channels.size()), static_cast<unsigned long>(output.sampleRate),
                sampleFormatName(output.format),
                effectName.empty() ? settings.pluginPath.c_str() : effectName.c_str());
    return kExitDone;
}
