// tamarok-host run as a user runs it, as its own process (under Wine in the
// Windows build): what it writes, that it drives the plug-in exactly as a
// host would, and a one-line error with a non-zero exit and no output for
// everything that goes wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/DllHost.h"
#include "tests/tools/ToolProcess.h"
#include "tools/TestSignal.h"
#include "tools/WavFile.h"

namespace {

WavAudio readOutput(const std::string& path)
{
    WavAudio audio;
    std::string error;
    EXPECT_TRUE(readWavFile(path, audio, error)) << error;
    return audio;
}

// What a host that plays `input` through a fresh instance in blocks hears,
// computed here through the plug-in directly.
template <typename Sample>
std::vector<std::vector<double>> playDirectly(const DllInstance& instance, const WavAudio& input, size_t blockFrames)
{
    instance.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(input.sampleRate));
    instance.dispatch(effMainsChanged, 0, 1);
    const size_t frames = input.frameCount();
    std::vector<std::vector<double>> output(2, std::vector<double>(frames));
    for (size_t start = 0; start < frames; start += blockFrames) {
        const size_t count = std::min(blockFrames, frames - start);
        StereoBuffer<Sample> in(count), out(count);
        for (size_t i = 0; i < count; ++i) {
            in.left[i] = static_cast<Sample>(input.channels[0][start + i]);
            in.right[i] = static_cast<Sample>(input.channels[input.channels.size() > 1 ? 1 : 0][start + i]);
        }
        if constexpr (std::is_same_v<Sample, double>)
            instance.effect->processDoubleReplacing(instance.effect, in.channels, out.channels, static_cast<int32_t>(count));
        else
            instance.effect->processReplacing(instance.effect, in.channels, out.channels, static_cast<int32_t>(count));
        for (size_t i = 0; i < count; ++i) {
            output[0][start + i] = out.left[i];
            output[1][start + i] = out.right[i];
        }
    }
    return output;
}

double largestDifference(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b)
{
    if (a.size() != b.size()) return INFINITY;
    double largest = 0.0;
    for (size_t c = 0; c < a.size(); ++c) {
        if (a[c].size() != b[c].size()) return INFINITY;
        for (size_t i = 0; i < a[c].size(); ++i) largest = std::max(largest, std::abs(a[c][i] - b[c][i]));
    }
    return largest;
}

}  // namespace

TEST(Tool, RendersGeneratedInputAsTheDllPlaysItInEachFormat)
{
    struct Case { const char* format; SampleFormat expected; double tolerance; };
    const Case cases[] = {
        { "pcm16", SampleFormat::pcm16, 0.5 / 32768.0 },
        { "pcm24", SampleFormat::pcm24, 0.5 / 8388608.0 },
        { "float", SampleFormat::float32, 0.0 },
    };
    const WavAudio input = makeTestSignal(TestSignalKind::saw, 48000, 12000);
    DllInstance direct;
    const std::vector<std::vector<double>> expected = playDirectly<float>(direct, input, 512);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string out = workFolder() + c.format + ".wav";
        const ToolRun run = runTool({ "render", pluginPath(), "--generate", "saw", out, "--seconds", "0.25",
                                      "--rate", "48000", "--format", c.format });
        EXPECT_EQ(run.exitCode, 0u) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.rfind(out + ": 0.25 s, 12000 frames, 2 channels, 48000 Hz, " + c.format, 0), 0u) << run.out;
        const WavAudio audio = readOutput(out);
        EXPECT_EQ(audio.sampleRate, 48000u);
        EXPECT_EQ(audio.format, c.expected);
        EXPECT_LE(largestDifference(audio.channels, expected), c.tolerance);
    }
}

TEST(Tool, DoublePrecisionBlockSizeAndFileInput)
{
    // A mono 24-bit file: the tool feeds its one channel to both inputs.
    WavAudio mono = makeTestSignal(TestSignalKind::noise, 44100, 9000);
    mono.channels.resize(1);
    mono.format = SampleFormat::pcm24;
    const std::string in = workFolder() + "mono.wav";
    std::string error;
    ASSERT_TRUE(writeWavFile(in, mono, error)) << error;
    const WavAudio heard = readOutput(in);  // as quantized on disk

    for (bool doublePrecision : { false, true }) {
        SCOPED_TRACE(doublePrecision ? "--double" : "32-bit");
        const std::string out = workFolder() + (doublePrecision ? "double.wav" : "float.wav");
        std::vector<std::string> arguments = { "render", pluginPath(), in, out, "--block", "100",
                                               "--format", "float", "--seconds", "0.1" };
        if (doublePrecision) arguments.push_back("--double");
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.exitCode, 0u) << run.err;

        WavAudio firstTenth = heard;
        for (auto& channel : firstTenth.channels) channel.resize(4410);
        DllInstance direct;
        std::vector<std::vector<double>> expected = doublePrecision ? playDirectly<double>(direct, firstTenth, 100)
                                                                    : playDirectly<float>(direct, firstTenth, 100);
        for (auto& channel : expected)
            for (double& s : channel) s = static_cast<float>(s);  // as written to a float file
        EXPECT_EQ(readOutput(out).channels, expected);
    }
}

TEST(Tool, StateOptionsSaveAndLoadTheChunk)
{
    const std::string folder = workFolder();
    const std::string state = folder + "state.bin";
    const ToolRun saved = runTool({ "render", pluginPath(), "--generate", "noise", folder + "set.wav", "--seconds",
                                    "0.2", "--program", "fall", "--set", "Centre=440", "--param", "Resonance=0.5",
                                    "--param", "9=0", "--save-state", state });
    ASSERT_EQ(saved.exitCode, 0u) << saved.err;

    // The same steps taken by hand give the same chunk.
    DllInstance direct;
    direct.dispatch(effSetProgram, 0, 4);
    std::string centre = "440";
    direct.dispatch(effString2Parameter, 1, 0, centre.data());
    direct.set(4, 0.5f);
    direct.set(9, 0.0f);
    const std::vector<unsigned char> expected = direct.saveChunk();
    const std::string bytes = readText(state);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()), expected);

    // Loading that state sounds the same as setting it up again.
    const ToolRun loaded = runTool({ "render", pluginPath(), "--generate", "noise", folder + "loaded.wav",
                                     "--seconds", "0.2", "--load-state", state });
    ASSERT_EQ(loaded.exitCode, 0u) << loaded.err;
    EXPECT_EQ(readOutput(folder + "loaded.wav").channels, readOutput(folder + "set.wav").channels);

    // info shows the state the options leave.
    const ToolRun info = runTool({ "info", pluginPath(), "--load-state", state });
    ASSERT_EQ(info.exitCode, 0u) << info.err;
    EXPECT_NE(info.out.find("current 4 \"Fall\""), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Centre   Hz     440.0"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Mode            0.0      0.000000"), std::string::npos) << info.out;
}

TEST(Tool, InfoShowsWhatAHostScanSees)
{
    const ToolRun run = runTool({ "info", pluginPath() });
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_EQ(run.err, "");
    const char* const expectedLines[] = {
        "Effect name  Tamarok84 VST2",
        "Vendor       Tamarok84 DSP",
        "Product      Tamarok84",
        "Version      10000 (vendor version 10000)",
        "VST version  2400",
        "Unique ID    'TMK2' 0x544D4B32",
        "Category     effect (1)",
        "Flags        4145: effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks | effFlagsCanDoubleReplacing",
        "I/O          2 inputs, 2 outputs",
        "Input pins   0 \"Left\" (active, stereo)   1 \"Right\" (active)",
        "Editor       900 x 560",
        "State chunk  108 bytes",
        "  0   Rate     Hz     0.5      0.620000  yes",
        "  4   Resonan  Q      2.0      0.270000  yes",
        "  7   Bypass          Off      0.000000  yes",
        "  10  Range           0.0      0.000000  yes",
        "Programs (5; current 0 \"Sweep\")",
        "  0  Sweep  current",
        "  4  Fall",
    };
    for (const char* line : expectedLines) EXPECT_NE(run.out.find(std::string(line) + "\n"), std::string::npos) << line;
}

TEST(Tool, EveryFailureIsOneLineANonZeroExitAndNoOutput)
{
    const std::string folder = workFolder();
    const std::string out = folder + "out.wav", state = folder + "state.bin";
    std::ofstream(folder + "text.wav") << "not audio at all";
    std::ofstream(folder + "empty.bin", std::ios::binary).flush();
    {
        std::ofstream garbage(folder + "garbage.bin", std::ios::binary);
        std::mt19937 generator(5);
        for (int i = 0; i < 108; ++i) garbage.put(static_cast<char>(generator()));
    }
    std::string error;
    ASSERT_TRUE(writeWavFile(folder + "44100.wav", makeTestSignal(TestSignalKind::saw, 44100, 100), error)) << error;
    const std::vector<std::string> generate = { "render", pluginPath(), "--generate", "saw", out, "--seconds", "0.1" };
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> arguments = generate;
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    };
    struct Case { const char* name; std::vector<std::string> arguments; uint32_t exitCode; std::string message; };
    const Case cases[] = {
        { "missing input", { "render", pluginPath(), folder + "missing.wav", out }, 1,
          folder + "missing.wav: file not found" },
        { "input not a WAV", { "render", pluginPath(), folder + "text.wav", out }, 1,
          folder + "text.wav: not a RIFF WAVE file" },
        { "wrong program name", with({ "--program", "Nope", "--save-state", state }), 1,
          "no program 'Nope' in this plug-in (programs: Sweep, Pedal, Fast, Rise, Fall)" },
        { "program number out of range", with({ "--program", "5" }), 1, "no program '5'" },
        { "unknown parameter", with({ "--param", "Nope=0.5" }), 1, "unknown parameter 'Nope'" },
        { "unknown parameter to --set", with({ "--set", "Nope=3" }), 1, "unknown parameter 'Nope'" },
        { "text the plug-in refuses", with({ "--set", "Bypass=On" }), 1, "the plug-in refused 'On' for parameter Bypass" },
        { "refused state", with({ "--load-state", folder + "garbage.bin" }), 1,
          folder + "garbage.bin: the plug-in refused this state (108 bytes)" },
        { "empty state", with({ "--load-state", folder + "empty.bin" }), 1, folder + "empty.bin: empty file" },
        { "missing state", with({ "--load-state", folder + "missing.bin" }), 1, folder + "missing.bin: cannot open" },
        { "missing plug-in", { "render", folder + "missing.dll", "--generate", "saw", out }, 1,
          folder + "missing.dll: cannot load" },
        { "not a plug-in", { "render", notAPluginPath(), "--generate", "saw", out }, 1,
          TOOLS_TEST_NOT_A_PLUGIN_FILE ": not a VST 2.4 plug-in (no VSTPluginMain export)" },
        { "state folder missing", with({ "--save-state", folder + "none" + kPathSeparator + "state.bin" }), 1,
          folder + "none" + kPathSeparator + "state.bin: cannot create" },
        { "unknown option", with({ "--frobnicate" }), 2, "unknown option --frobnicate" },
        { "value outside [0, 1]", with({ "--param", "Rate=2" }), 2, "--param Rate=2: the value must be" },
        { "no output named", { "render", pluginPath(), "--generate", "saw" }, 2,
          "expected " TAMAROK_PLUGIN_ARGUMENT " OUT.wav" },
        { "unknown format", with({ "--format", "mp3" }), 2, "--format mp3: the formats are" },
        { "unknown signal", { "render", pluginPath(), "--generate", "pink", out }, 2, "--generate pink" },
        { "resampling asked for", { "render", pluginPath(), folder + "44100.wav", out, "--rate", "48000" }, 1,
          folder + "44100.wav: recorded at 44100 Hz; --rate is for generated input" },
        { "unknown command", { "play", pluginPath() }, 2, "unknown command 'play'" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeFile(out);
        removeFile(state);
        const ToolRun run = runTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // exactly one line
        EXPECT_FALSE(exists(out));
        EXPECT_FALSE(exists(state));
    }
}
