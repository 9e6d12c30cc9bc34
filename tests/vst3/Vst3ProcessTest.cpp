// The VST3 module's audio against the VST2 library's, bit for bit, where the
// two are driven alike: a VST2 host that sets a parameter between two
// process calls does what a VST3 host's parameter change at that sample
// does. Then the buses, the set-up and everything a host gets wrong.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "plugin/Parameters.h"
#include "tests/support/Vst2Reference.h"
#include "tests/vst3/Vst3TestHost.h"

namespace {

constexpr ParamID kProgramParam = 0x5072676D;

// Deterministic noise in [-1, 1).
struct Noise {
    uint32_t seed;
    double next()
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
    }
};

// A change the host makes at an absolute frame of the stream. Values are
// exact floats, which both formats store the same.
struct Change {
    int64_t frame;
    ParamID id;
    double value;
};

std::vector<Change> automation(int64_t frames, int32_t count, uint32_t seed)
{
    Noise noise{ seed };
    std::vector<Change> changes;
    for (int32_t i = 0; i < count; ++i) {
        const auto frame = static_cast<int64_t>((noise.next() + 1.0) * 0.5 * static_cast<double>(frames));
        const auto id = static_cast<ParamID>((noise.next() + 1.0) * 0.5 * (kParameterCount - 1) + 0.5);
        if (id == kBypass) continue;  // heard below, on its own
        const double value = std::round((noise.next() + 1.0) * 32.0) / 64.0;
        changes.push_back({ frame, id, value });
    }
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.frame < b.frame; });
    return changes;
}

template <typename Sample>
struct Signal {
    std::vector<Sample> left, right;
};

template <typename Sample>
Signal<Sample> noiseSignal(int64_t frames, bool mono)
{
    Noise noise{ 7 };
    Signal<Sample> s;
    for (int64_t i = 0; i < frames; ++i) {
        s.left.push_back(static_cast<Sample>(noise.next() * 0.5));
        s.right.push_back(mono ? s.left.back() : static_cast<Sample>(noise.next() * 0.5));
    }
    return s;
}

template <typename Sample>
void vst2Process(AEffect* effect, Sample** inputs, Sample** outputs, int32_t frames)
{
    if constexpr (sizeof(Sample) == sizeof(double))
        effect->processDoubleReplacing(effect, inputs, outputs, frames);
    else
        effect->processReplacing(effect, inputs, outputs, frames);
}

// The VST2 host: each block cut where a change falls, the change set just
// before the piece it begins.
template <typename Sample>
Signal<Sample> renderVst2(Vst2Reference& vst2, const Signal<Sample>& input, int32_t block, const std::vector<Change>& changes)
{
    Signal<Sample> in = input;
    Signal<Sample> out{ std::vector<Sample>(in.left.size()), std::vector<Sample>(in.left.size()) };
    const auto frames = static_cast<int64_t>(in.left.size());
    size_t next = 0;
    for (int64_t start = 0; start < frames; start += block) {
        const int64_t end = std::min<int64_t>(start + block, frames);
        int64_t at = start;
        while (at < end) {
            while (next < changes.size() && changes[next].frame <= at) {
                const Change& c = changes[next++];
                if (c.id == kProgramParam) vst2.dispatch(effSetProgram, 0, std::lround(c.value * 4));
                else vst2.effect->setParameter(vst2.effect, static_cast<int32_t>(c.id), static_cast<float>(c.value));
            }
            const int64_t pieceEnd = next < changes.size() ? std::min(end, changes[next].frame) : end;
            Sample* ins[2] = { in.left.data() + at, in.right.data() + at };
            Sample* outs[2] = { out.left.data() + at, out.right.data() + at };
            vst2Process(vst2.effect, ins, outs, static_cast<int32_t>(pieceEnd - at));
            at = pieceEnd;
        }
    }
    return out;
}

template <typename Sample>
void setChannels(AudioBusBuffers& bus, Sample** channels, int32_t count)
{
    bus.numChannels = count;
    bus.silenceFlags = 0;
    if constexpr (sizeof(Sample) == sizeof(double))
        bus.channelBuffers64 = channels;
    else
        bus.channelBuffers32 = channels;
}

// The VST3 host: each block one process call, the block's changes in its
// queues at their offsets. Mono buses carry the left channel alone.
template <typename Sample>
Signal<Sample> renderVst3(Vst3TestInstance& plugin, const Signal<Sample>& input, int32_t block,
                          const std::vector<Change>& changes, bool mono)
{
    Signal<Sample> in = input;
    Signal<Sample> out{ std::vector<Sample>(in.left.size()), std::vector<Sample>(in.left.size()) };
    const auto frames = static_cast<int64_t>(in.left.size());
    size_t next = 0;
    for (int64_t start = 0; start < frames; start += block) {
        const int64_t end = std::min<int64_t>(start + block, frames);
        TestChanges queues;
        while (next < changes.size() && changes[next].frame < end) {
            const Change& c = changes[next++];
            queues.add(c.id, static_cast<int32_t>(c.frame - start), c.value);
        }
        Sample* ins[2] = { in.left.data() + start, in.right.data() + start };
        Sample* outs[2] = { out.left.data() + start, out.right.data() + start };
        AudioBusBuffers inBus{}, outBus{};
        setChannels<Sample>(inBus, ins, mono ? 1 : 2);
        setChannels<Sample>(outBus, outs, mono ? 1 : 2);
        ProcessData data{};
        data.symbolicSampleSize = sizeof(Sample) == sizeof(double) ? kSample64 : kSample32;
        data.numSamples = static_cast<int32_t>(end - start);
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = queues.changes();
        EXPECT_EQ(plugin.p().process(plugin.processor, data), kResultOk);
    }
    return out;
}

template <typename Sample>
void expectSameSamples(const std::vector<Sample>& a, const std::vector<Sample>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(Sample)) != 0) FAIL() << "first difference at frame " << i << ": " << a[i] << " vs " << b[i];
}

template <typename Sample>
void compareWithVst2(double rate, int32_t block, bool mono, uint32_t seed)
{
    const int64_t frames = static_cast<int64_t>(rate / 4);
    Vst3TestInstance plugin;
    Vst2Reference vst2;
    ASSERT_NE(plugin.processor, nullptr);
    ASSERT_NE(vst2.effect, nullptr) << pluginLoadError();
    const int32_t sampleSize = sizeof(Sample) == sizeof(double) ? kSample64 : kSample32;
    SpeakerArrangement arrangement = mono ? (1ull << 19) : 3ull;
    ASSERT_EQ(plugin.p().setBusArrangements(plugin.processor, &arrangement, 1, &arrangement, 1), kResultTrue);
    plugin.start(rate, block, sampleSize);
    vst2.start(static_cast<float>(rate));
    std::vector<Change> changes = automation(frames, 60, seed);
    changes.push_back({ frames / 3, kProgramParam, 1.0 });
    changes.push_back({ frames / 2, kBypass, 1.0 });
    changes.push_back({ frames / 2 + 100, kBypass, 0.0 });
    std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.frame < b.frame; });
    const Signal<Sample> input = noiseSignal<Sample>(frames, mono);
    const Signal<Sample> expected = renderVst2(vst2, input, block, changes);
    const Signal<Sample> actual = renderVst3(plugin, input, block, changes, mono);
    expectSameSamples(actual.left, expected.left);
    if (!mono) expectSameSamples(actual.right, expected.right);
    EXPECT_EQ(plugin.state(), vst2.chunk());
    plugin.stop();
}

}  // namespace

TEST(Vst3Process, SoundsAsTheVst2PluginBitForBit)
{
    struct Case {
        double rate;
        int32_t block;
        bool doubles;
        bool mono;
    };
    const Case cases[] = {
        { 44100.0, 512, false, false }, { 44100.0, 512, true, false }, { 48000.0, 1, false, false },
        { 48000.0, 64, true, false },   { 96000.0, 4096, false, false }, { 8000.0, 333, true, false },
        { 192000.0, 4096, true, false }, { 44100.0, 512, false, true },  { 48000.0, 100, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, blocks of " << c.block << (c.doubles ? ", 64-bit" : ", 32-bit")
                                        << (c.mono ? ", mono" : ", stereo"));
        if (c.doubles)
            compareWithVst2<double>(c.rate, c.block, c.mono, static_cast<uint32_t>(c.rate) + static_cast<uint32_t>(c.block));
        else
            compareWithVst2<float>(c.rate, c.block, c.mono, static_cast<uint32_t>(c.rate) + static_cast<uint32_t>(c.block));
    }
}

// A flush: no samples and no buffers, only changes. They count from then on.
TEST(Vst3Process, AFlushAppliesItsChanges)
{
    Vst3TestInstance plugin;
    Vst2Reference vst2;
    ASSERT_NE(plugin.processor, nullptr);
    ASSERT_NE(vst2.effect, nullptr) << pluginLoadError();
    plugin.start(44100.0, 256);
    vst2.start(44100.0f);
    TestChanges queues;
    queues.add(kCentre, 0, 0.25);
    queues.add(kMode, 0, 0.0);
    queues.add(kBlend, 17, 1.0);  // a flush has no samples: every change counts
    ProcessData flush{};
    flush.numSamples = 0;
    flush.inputParameterChanges = queues.changes();
    ASSERT_EQ(plugin.p().process(plugin.processor, flush), kResultOk);
    EXPECT_EQ(plugin.e().getParamNormalized(plugin.controller, kCentre), 0.25);
    EXPECT_EQ(plugin.e().getParamNormalized(plugin.controller, kBlend), 1.0);
    const std::vector<Change> vst2Changes = { { 0, kCentre, 0.25 }, { 0, kMode, 0.0 }, { 0, kBlend, 1.0 } };
    const Signal<float> input = noiseSignal<float>(1024, false);
    const Signal<float> expected = renderVst2(vst2, input, 256, vst2Changes);
    const Signal<float> actual = renderVst3(plugin, input, 256, {}, false);
    expectSameSamples(actual.left, expected.left);
}

TEST(Vst3Process, SilenceFlagsFollowTheSound)
{
    Vst3TestInstance plugin;
    ASSERT_NE(plugin.processor, nullptr);
    plugin.start(44100.0, 512);
    const auto run = [&](float level, bool flagged) {
        StereoBlock<float> in(512), out(512);
        std::fill(in.left.begin(), in.left.end(), level);
        std::fill(in.right.begin(), in.right.end(), level);
        AudioBusBuffers inBus{ 2, flagged ? 3u : 0u, { in.channels } }, outBus{ 2, 0, { out.channels } };
        ProcessData data{};
        data.numSamples = 512;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        EXPECT_EQ(plugin.p().process(plugin.processor, data), kResultOk);
        return std::make_pair(outBus.silenceFlags, out.left[511]);
    };
    run(0.9f, false);
    // The filter rings on: silent input, sounding output, no flag.
    const auto ringing = run(0.0f, true);
    EXPECT_EQ(ringing.first, 0u);
    EXPECT_NE(ringing.second, 0.0f);
    // Long after, the output is silent too and says so.
    std::pair<uint64_t, float> last{};
    for (int i = 0; i < 400; ++i) last = run(0.0f, true);
    EXPECT_EQ(last.first, 3u);
    EXPECT_EQ(last.second, 0.0f);
    // Sound again clears it.
    EXPECT_EQ(run(0.5f, false).first, 0u);
}

TEST(Vst3Process, TailLatencyAndSampleSizes)
{
    Vst3TestInstance plugin;
    ASSERT_NE(plugin.processor, nullptr);
    EXPECT_EQ(plugin.p().getLatencySamples(plugin.processor), 0u);
    EXPECT_EQ(plugin.p().canProcessSampleSize(plugin.processor, kSample32), kResultTrue);
    EXPECT_EQ(plugin.p().canProcessSampleSize(plugin.processor, kSample64), kResultTrue);
    EXPECT_NE(plugin.p().canProcessSampleSize(plugin.processor, 2), kResultTrue);
    plugin.start(96000.0, 512);
    EXPECT_EQ(plugin.p().getTailSamples(plugin.processor), 96000u);
}

TEST(Vst3Process, RatesTheVst2PluginTakesAndNoOthers)
{
    struct Case {
        double rate;
        bool accepted;
    };
    const Case cases[] = {
        { 8000.0, true },     { 44100.0, true }, { 768000.0, true }, { 7999.0, false }, { 768001.0, false },
        { 0.0, false },       { -44100.0, false }, { std::numeric_limits<double>::quiet_NaN(), false },
        { std::numeric_limits<double>::infinity(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        Vst3TestInstance plugin;
        ASSERT_NE(plugin.processor, nullptr);
        ProcessSetup setup{ 0, kSample32, 512, c.rate };
        EXPECT_EQ(plugin.p().setupProcessing(plugin.processor, setup) == kResultOk, c.accepted);
    }
}

TEST(Vst3Buses, StereoOrMonoInAndOutAndNothingElse)
{
    constexpr SpeakerArrangement stereo = 3, mono = 1ull << 19, surround = 0x3F;
    struct Case {
        std::vector<SpeakerArrangement> inputs, outputs;
        bool accepted;
        int32_t channels;
    };
    const Case cases[] = {
        { { stereo }, { stereo }, true, 2 }, { { mono }, { mono }, true, 1 },
        { { stereo }, { mono }, false, 2 },  { { mono }, { stereo }, false, 2 },
        { { surround }, { surround }, false, 2 }, { {}, { stereo }, false, 2 },
        { { stereo, stereo }, { stereo }, false, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inputs.size() << " in, " << c.outputs.size() << " out");
        Vst3TestInstance plugin;
        ASSERT_NE(plugin.processor, nullptr);
        std::vector<SpeakerArrangement> ins = c.inputs, outs = c.outputs;
        EXPECT_EQ(plugin.p().setBusArrangements(plugin.processor, ins.data(), static_cast<int32_t>(ins.size()), outs.data(),
                                                static_cast<int32_t>(outs.size())) == kResultTrue,
                  c.accepted);
        BusInfo info{};
        ASSERT_EQ(plugin.c().getBusInfo(plugin.component, kMediaAudio, kDirectionOutput, 0, &info), kResultOk);
        EXPECT_EQ(info.channelCount, c.channels);
        SpeakerArrangement now = 0;
        ASSERT_EQ(plugin.p().getBusArrangement(plugin.processor, kDirectionInput, 0, now), kResultOk);
        EXPECT_EQ(now, c.channels == 1 ? mono : stereo);
    }
    Vst3TestInstance plugin;
    EXPECT_EQ(plugin.c().getBusCount(plugin.component, kMediaAudio, kDirectionInput), 1);
    EXPECT_EQ(plugin.c().getBusCount(plugin.component, kMediaEvent, kDirectionInput), 0);
    BusInfo info{};
    EXPECT_NE(plugin.c().getBusInfo(plugin.component, kMediaAudio, kDirectionInput, 1, &info), kResultOk);
    // Not while active.
    plugin.start(44100.0, 64);
    SpeakerArrangement m = mono;
    EXPECT_NE(plugin.p().setBusArrangements(plugin.processor, &m, 1, &m, 1), kResultTrue);
}

TEST(Vst3Process, WrongStatesAndHostileBlocksAreHarmless)
{
    Vst3TestInstance plugin;
    ASSERT_NE(plugin.processor, nullptr);
    StereoBlock<float> in(1024), out(1024);
    std::fill(in.left.begin(), in.left.end(), 0.5f);
    std::fill(out.left.begin(), out.left.end(), 7.0f);
    AudioBusBuffers inBus{ 2, 0, { in.channels } }, outBus{ 2, 0, { out.channels } };
    ProcessData data{};
    data.numSamples = 256;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    // Before setActive: nothing happens.
    EXPECT_NE(plugin.p().process(plugin.processor, data), kResultOk);
    EXPECT_EQ(out.left[0], 7.0f);
    EXPECT_NE(plugin.p().setProcessing(plugin.processor, 1), kResultOk);

    plugin.start(44100.0, 256);
    ProcessSetup setup{ 0, kSample32, 512, 48000.0 };
    EXPECT_NE(plugin.p().setupProcessing(plugin.processor, setup), kResultOk);
    EXPECT_EQ(plugin.p().getTailSamples(plugin.processor), 44100u);

    // More frames than promised: the promise holds.
    data.numSamples = 1024;
    EXPECT_EQ(plugin.p().process(plugin.processor, data), kResultOk);
    EXPECT_NE(out.left[255], 7.0f);
    EXPECT_EQ(out.left[256], 7.0f);

    // Queues naming no parameter, NaN, offsets out of the block.
    TestChanges queues;
    queues.add(999, 0, 0.5);
    queues.add(kCentre, -5, std::nan(""));
    queues.add(kDepth, 100000, 0.75);
    queues.add(kProgramParam, 3, std::numeric_limits<double>::infinity());
    data.numSamples = 128;
    data.inputParameterChanges = queues.changes();
    EXPECT_EQ(plugin.p().process(plugin.processor, data), kResultOk);
    EXPECT_EQ(plugin.e().getParamNormalized(plugin.controller, kDepth), 0.75);
    // An infinite program value is the first program, as the VST2 plug-in
    // stores an infinite value as 0.
    EXPECT_EQ(plugin.e().getParamNormalized(plugin.controller, kProgramParam), 0.0);

    // Missing buses, arrays and channels, and negative counts.
    float* missing[2] = { nullptr, nullptr };
    AudioBusBuffers empty{ 2, 0, { missing } };
    AudioBusBuffers noArray{ 2, 0, { nullptr } };
    for (AudioBusBuffers* bus : { &empty, &noArray }) {
        data.inputs = data.outputs = bus;
        EXPECT_EQ(plugin.p().process(plugin.processor, data), kResultOk);
    }
    data.inputs = data.outputs = nullptr;
    data.numInputs = data.numOutputs = 0;
    EXPECT_EQ(plugin.p().process(plugin.processor, data), kResultOk);
    data.numSamples = -5;
    EXPECT_EQ(plugin.p().process(plugin.processor, data), kResultOk);
    data.symbolicSampleSize = 7;
    EXPECT_NE(plugin.p().process(plugin.processor, data), kResultOk);
    plugin.stop();
}

// The orders a validator tries: initialize and terminate again, activation
// and processing switched on and off in every order, and processing from
// another thread than the one that set up.
TEST(Vst3Lifecycle, EveryLegalOrderWorks)
{
    Vst3TestInstance plugin;
    ASSERT_NE(plugin.component, nullptr);
    EXPECT_EQ(plugin.c().initialize(plugin.component, nullptr), kResultOk);
    EXPECT_EQ(plugin.e().initialize(plugin.controller, nullptr), kResultOk);
    EXPECT_EQ(plugin.c().terminate(plugin.component), kResultOk);
    EXPECT_EQ(plugin.c().initialize(plugin.component, nullptr), kResultOk);
    ProcessSetup setup{ 0, kSample64, 512, 48000.0 };
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(plugin.p().setupProcessing(plugin.processor, setup), kResultOk);
        EXPECT_EQ(plugin.c().setActive(plugin.component, 1), kResultOk);
        EXPECT_EQ(plugin.c().setActive(plugin.component, 1), kResultOk);
        EXPECT_EQ(plugin.p().setProcessing(plugin.processor, 1), kResultOk);
        EXPECT_EQ(plugin.p().setProcessing(plugin.processor, 1), kResultOk);
        std::thread audio([&] {
            StereoBlock<double> block(512);
            AudioBusBuffers bus{ 2, 0, {} };
            bus.channelBuffers64 = block.channels;
            ProcessData data{};
            data.symbolicSampleSize = kSample64;
            data.numInputs = data.numOutputs = 1;
            data.inputs = data.outputs = &bus;
            for (int32_t frames : { 512, 0, 1, 17 }) {
                data.numSamples = frames;
                EXPECT_EQ(plugin.p().process(plugin.processor, data), kResultOk);
            }
        });
        audio.join();
        EXPECT_EQ(plugin.p().setProcessing(plugin.processor, 0), kResultOk);
        EXPECT_EQ(plugin.p().setProcessing(plugin.processor, 0), kResultOk);
        EXPECT_EQ(plugin.c().setActive(plugin.component, 0), kResultOk);
    }
    // Bypass kept across a state round trip while active.
    plugin.start(44100.0, 64);
    plugin.e().setParamNormalized(plugin.controller, kBypass, 1.0);  // while processing: the queues' job
    EXPECT_EQ(plugin.e().getParamNormalized(plugin.controller, kBypass), 0.0);
    TestChanges queues;
    queues.add(kBypass, 0, 1.0);
    ProcessData data{};
    data.inputParameterChanges = queues.changes();
    ASSERT_EQ(plugin.p().process(plugin.processor, data), kResultOk);
    const std::vector<unsigned char> saved = plugin.state();
    plugin.stop();
    Vst3TestInstance other;
    MemoryStream stream(saved);
    ASSERT_EQ(other.c().setState(other.component, stream.stream()), kResultOk);
    EXPECT_EQ(other.e().getParamNormalized(other.controller, kBypass), 1.0);
    EXPECT_EQ(plugin.c().terminate(plugin.component), kResultOk);
    EXPECT_EQ(plugin.c().terminate(plugin.component), kResultOk);
}
