// Whole sessions as a DAW plays them with the real plug-in library: scan,
// instantiate, play with automation and program changes, save the project,
// reopen it; and many instances side by side, some closed while the others
// play on.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/DllHost.h"

namespace {

constexpr size_t kAppearanceOffset = 104;  // in the saved chunk
constexpr int32_t kCentre = 1, kBlend = 3, kResonance = 4, kWaveform = 8, kMode = 9;

StereoBuffer<float> noise(size_t frames, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    StereoBuffer<float> buffer(frames);
    for (size_t i = 0; i < frames; ++i) {
        buffer.left[i] = uniform(generator);
        buffer.right[i] = uniform(generator);
    }
    return buffer;
}

bool allFinite(const std::vector<float>& samples)
{
    for (float s : samples)
        if (!std::isfinite(s)) return false;
    return true;
}

// Everything of an instance's state a host can read.
struct HostView {
    std::vector<float> values;
    std::vector<std::string> displays;
    intptr_t program = -1;
    std::string programName;
    std::vector<unsigned char> chunk;
};

HostView viewOf(const DllInstance& instance)
{
    HostView view;
    for (int32_t i = 0; i < instance.effect->numParams; ++i) {
        view.values.push_back(instance.get(i));
        view.displays.push_back(instance.text(effGetParamDisplay, i));
    }
    view.program = instance.dispatch(effGetProgram);
    view.programName = instance.text(effGetProgramName);
    view.chunk = instance.saveChunk();
    return view;
}

void expectSameView(const HostView& got, const HostView& expected)
{
    EXPECT_EQ(got.values, expected.values);
    EXPECT_EQ(got.displays, expected.displays);
    EXPECT_EQ(got.program, expected.program);
    EXPECT_EQ(got.programName, expected.programName);
    EXPECT_EQ(got.chunk, expected.chunk);
}

}  // namespace

TEST(HostSession, ScanShowsNamesProgramsParametersAndPins)
{
    DllInstance scan;
    ASSERT_NE(scan.effect, nullptr);
    EXPECT_EQ(scan.dispatch(effOpen), 0);
    EXPECT_EQ(scan.text(effGetEffectName), "Tamarok84 VST2");
    EXPECT_EQ(scan.text(effGetVendorString), "Tamarok84 DSP");
    EXPECT_EQ(scan.text(effGetProductString), "Tamarok84");
    EXPECT_EQ(scan.dispatch(effGetVendorVersion), 10000);
    EXPECT_EQ(scan.dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(scan.dispatch(effGetPlugCategory), kPlugCategEffect);

    // Names reach a host cut to 7 characters.
    struct Row { const char* name; const char* label; const char* display; };
    const Row parameters[] = {
        { "Rate", "Hz", "0.5" },       { "Centre", "Hz", "800.0" }, { "Depth", "oct", "1.2" },
        { "Blend", "%", "65.0" },      { "Resonan", "Q", "2.0" },   { "Input", "dB", "0.0" },
        { "Output", "dB", "0.0" },     { "Bypass", "", "Off" },     { "Wavefor", "", "0.0" },
        { "Mode", "", "1.0" },         { "Range", "", "0.0" },
    };
    ASSERT_EQ(scan.effect->numParams, static_cast<int32_t>(std::size(parameters)));
    for (int32_t i = 0; i < scan.effect->numParams; ++i) {
        SCOPED_TRACE(parameters[i].name);
        EXPECT_EQ(scan.text(effGetParamName, i), parameters[i].name);
        EXPECT_EQ(scan.text(effGetParamLabel, i), parameters[i].label);
        EXPECT_EQ(scan.text(effGetParamDisplay, i), parameters[i].display);
        EXPECT_EQ(scan.dispatch(effCanBeAutomated, i), 1);
    }

    const char* const programs[] = { "Sweep", "Pedal", "Fast", "Rise", "Fall" };
    ASSERT_EQ(scan.effect->numPrograms, static_cast<int32_t>(std::size(programs)));
    for (int32_t i = 0; i < scan.effect->numPrograms; ++i) EXPECT_EQ(scan.text(effGetProgramNameIndexed, i), programs[i]);
    EXPECT_EQ(scan.text(effGetProgramName), "Sweep");

    for (int32_t opcode : { effGetInputProperties, effGetOutputProperties }) {
        for (int32_t pin = 0; pin < 2; ++pin) {
            SCOPED_TRACE(testing::Message() << "opcode " << opcode << " pin " << pin);
            VstPinProperties properties{};
            ASSERT_EQ(scan.dispatch(opcode, pin, 0, &properties), 1);
            EXPECT_STREQ(properties.label, pin == 0 ? "Left" : "Right");
            EXPECT_EQ(properties.flags, pin == 0 ? (kVstPinIsActive | kVstPinIsStereo) : kVstPinIsActive);
            EXPECT_EQ(properties.arrangementType, kSpeakerArrStereo);
        }
        VstPinProperties untouched{};
        EXPECT_EQ(scan.dispatch(opcode, 2, 0, &untouched), 0);
    }
    ERect* rect = nullptr;
    ASSERT_EQ(scan.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 900);
    EXPECT_EQ(rect->bottom - rect->top, 560);
}

TEST(HostSession, SavedProjectComesBackExactlyAndSoundsTheSame)
{
    constexpr float kSampleRate = 48000.0f;
    constexpr size_t kBlockFrames = 256;
    DllInstance session;
    ASSERT_NE(session.effect, nullptr);
    session.dispatch(effOpen);
    session.dispatch(effSetSampleRate, 0, 0, nullptr, kSampleRate);
    session.dispatch(effSetBlockSize, 0, kBlockFrames);
    // The project was last saved with the panel in "SILVER"; only a chunk
    // carries the appearance.
    std::vector<unsigned char> opened = session.saveChunk();
    ASSERT_EQ(opened.size(), 108u);
    opened[kAppearanceOffset] = 2;
    ASSERT_TRUE(session.loadChunk(opened));
    EXPECT_EQ(session.dispatch(effSetProcessPrecision, 0, kVstProcessPrecision32), 1);
    session.dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(session.dispatch(effStartProcess), 1);

    // Playback: the audio thread runs blocks while the user-interface thread
    // automates, switches programs and reads the displays.
    std::atomic<bool> userDone{ false };
    std::atomic<bool> allFiniteOutput{ true };
    std::thread audio([&] {
        const StereoBuffer<float> input = noise(kBlockFrames, 31);
        StereoBuffer<float> output(kBlockFrames);
        float* in[2] = { const_cast<float*>(input.left.data()), const_cast<float*>(input.right.data()) };
        for (int block = 0; !userDone.load() || block < 400; ++block) {
            session.effect->processReplacing(session.effect, in, output.channels, kBlockFrames);
            if (!allFinite(output.left) || output.left != output.right) allFiniteOutput = false;
        }
    });
    for (int step = 0; step < 3000; ++step) {
        if (step % 300 == 0) {
            session.dispatch(effBeginSetProgram);
            session.dispatch(effSetProgram, 0, (step / 300) % 5);
            session.dispatch(effEndSetProgram);
        }
        session.set(kCentre, 0.5f + 0.4f * std::sin(step * 0.01f));
        session.set(kBlend, static_cast<float>(step % 100) / 100.0f);
        for (int32_t i = 0; i < session.effect->numParams; ++i) session.text(effGetParamDisplay, i);
    }
    // The user's last moves before saving.
    session.dispatch(effSetProgram, 0, 3);
    session.set(kCentre, 0.8125f);
    session.set(kResonance, 0.5f);
    session.set(kWaveform, 1.0f);
    session.set(kMode, 0.0f);
    userDone = true;
    audio.join();
    EXPECT_TRUE(allFiniteOutput.load());
    EXPECT_EQ(session.dispatch(effStopProcess), 1);
    session.dispatch(effMainsChanged, 0, 0);

    const HostView saved = viewOf(session);
    ASSERT_EQ(saved.chunk.size(), 108u);
    EXPECT_EQ(saved.program, 3);
    EXPECT_EQ(saved.programName, "Rise");
    EXPECT_EQ(saved.chunk[kAppearanceOffset], 2);
    EXPECT_EQ(saved.values[kCentre], 0.8125f);
    EXPECT_EQ(saved.values[kMode], 0.0f);

    // What the project sounds like on the next play, then the project closes.
    const StereoBuffer<float> input = noise(20000, 32);
    session.dispatch(effMainsChanged, 0, 1);
    const StereoBuffer<float> before = renderReplacing(session, input, kBlockFrames);
    session.dispatch(effMainsChanged, 0, 0);
    session.close();

    // Reopened: a fresh instance, set up, given the chunk. Some hosts then
    // select the saved program again, which must change nothing.
    DllInstance reopened;
    reopened.dispatch(effOpen);
    reopened.dispatch(effSetSampleRate, 0, 0, nullptr, kSampleRate);
    reopened.dispatch(effSetBlockSize, 0, kBlockFrames);
    ASSERT_TRUE(reopened.loadChunk(saved.chunk));
    reopened.dispatch(effSetProgram, 0, saved.program);
    expectSameView(viewOf(reopened), saved);

    reopened.dispatch(effMainsChanged, 0, 1);
    const StereoBuffer<float> after = renderReplacing(reopened, input, kBlockFrames);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
    EXPECT_NE(after.left, input.left);  // it was filtered, not passed through
}

TEST(HostSession, ManyInstancesShareNothingAndCloseAlone)
{
    // Each instance its own settings, signal, rate and block size.
    struct Setup {
        int32_t program;
        float centre;
        unsigned char appearance;
        float sampleRate;
        size_t blockFrames;
    };
    constexpr int kInstances = 12;
    constexpr size_t kFrames = 6000, kFirstPart = 2500;
    std::vector<Setup> setups;
    for (int i = 0; i < kInstances; ++i)
        setups.push_back({ i % 5, 0.1f + 0.07f * i, static_cast<unsigned char>(i % 3),
                           i % 2 ? 48000.0f : 44100.0f, static_cast<size_t>(64 + 37 * i) });
    auto start = [](DllInstance& instance, const Setup& setup) {
        instance.dispatch(effSetSampleRate, 0, 0, nullptr, setup.sampleRate);
        instance.dispatch(effSetProgram, 0, setup.program);
        instance.set(kCentre, setup.centre);
        std::vector<unsigned char> chunk = instance.saveChunk();
        chunk[kAppearanceOffset] = setup.appearance;
        instance.loadChunk(chunk);
        instance.dispatch(effMainsChanged, 0, 1);
    };
    auto playBlock = [](const DllInstance& instance, const StereoBuffer<float>& input, StereoBuffer<float>& output,
                        size_t at, size_t frames) {
        float* in[2] = { const_cast<float*>(input.left.data()) + at, const_cast<float*>(input.right.data()) + at };
        float* out[2] = { output.left.data() + at, output.right.data() + at };
        instance.effect->processReplacing(instance.effect, in, out, static_cast<int32_t>(frames));
    };

    // Alone, one after the other: what each should sound like and hold.
    std::vector<StereoBuffer<float>> inputs, alone;
    std::vector<std::vector<unsigned char>> aloneChunks;
    for (int i = 0; i < kInstances; ++i) {
        inputs.push_back(noise(kFrames, 40 + i));
        DllInstance instance;
        start(instance, setups[i]);
        alone.emplace_back(kFrames);
        for (size_t at = 0; at < kFrames; at += setups[i].blockFrames)
            playBlock(instance, inputs[i], alone[i], at, std::min(setups[i].blockFrames, kFrames - at));
        aloneChunks.push_back(instance.saveChunk());
    }

    // Together: all open at once, one block each in turn, every third closed
    // halfway through while the others play on.
    std::vector<DllInstance> crowd;
    std::vector<StereoBuffer<float>> outputs;
    std::vector<size_t> positions(kInstances, 0);
    for (int i = 0; i < kInstances; ++i) {
        crowd.emplace_back();
        outputs.emplace_back(kFrames);
    }
    for (int i = 0; i < kInstances; ++i) start(crowd[i], setups[i]);
    for (size_t until : { kFirstPart, kFrames }) {
        for (bool playing = true; playing;) {
            playing = false;
            for (int i = 0; i < kInstances; ++i) {
                if (!crowd[i].effect || positions[i] >= until) continue;
                const size_t frames = std::min(setups[i].blockFrames, kFrames - positions[i]);
                playBlock(crowd[i], inputs[i], outputs[i], positions[i], frames);
                positions[i] += frames;
                playing = true;
            }
        }
        if (until == kFirstPart)
            for (int i = 0; i < kInstances; i += 3) crowd[i].close();
    }

    for (int i = 0; i < kInstances; ++i) {
        if (!crowd[i].effect) continue;
        SCOPED_TRACE(testing::Message() << "instance " << i);
        EXPECT_EQ(outputs[i].left, alone[i].left);
        EXPECT_EQ(outputs[i].right, alone[i].right);
        EXPECT_EQ(crowd[i].saveChunk(), aloneChunks[i]);
        EXPECT_EQ(crowd[i].dispatch(effGetTailSize), static_cast<intptr_t>(setups[i].sampleRate));
    }
}
