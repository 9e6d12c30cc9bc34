// The CLAP module through clap_entry, driven as a host drives it, beside
// the VST2 library it must agree with: entry and descriptor, parameters and
// texts, audio at event offsets bit for bit, state, presets, threads.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "plugin/Parameters.h"
#include "plugin/ProductVersion.h"
#include "plugin/Programs.h"
#include "plugin/StateChunk.h"
#include "tests/clap/ClapTestHost.h"
#include "tests/support/Vst2Reference.h"

namespace {

std::string text(const TestClapPlugin& plugin, clap_id id, double plain)
{
    char buffer[64] = {};
    EXPECT_TRUE(plugin.params().value_to_text(plugin.plugin, id, plain, buffer, sizeof buffer));
    return buffer;
}

// One process call, with no events, over stereo buffers of one length;
// what it returns is the output's constant mask.
uint64_t processStereo(const TestClapPlugin& plugin, std::vector<float>& left, std::vector<float>& right,
                       std::vector<float>& outLeft, std::vector<float>& outRight, uint64_t inputConstantMask = 0)
{
    float* ins[2] = { left.data(), right.data() };
    float* outs[2] = { outLeft.data(), outRight.data() };
    clap_audio_buffer_t in{ ins, nullptr, 2, 0, inputConstantMask }, out{ outs, nullptr, 2, 0, 0 };
    clap_process_t process{};
    process.frames_count = static_cast<uint32_t>(left.size());
    process.audio_inputs = &in;
    process.audio_outputs = &out;
    process.audio_inputs_count = process.audio_outputs_count = 1;
    EXPECT_EQ(plugin.plugin->process(plugin.plugin, &process), kClapProcessContinue);
    return out.constant_mask;
}

std::vector<unsigned char> chunkOf(const StateChunk& state)
{
    unsigned char bytes[kStateChunkBytes];
    writeStateChunk(state, bytes);
    return std::vector<unsigned char>(bytes, bytes + kStateChunkBytes);
}

StateChunk unusualState()
{
    StateChunk state;
    state.program = 3;
    state.values = kFactoryPrograms[4];
    state.values[kDepth] = 0.125;
    state.appearance = 1;
    return state;
}

// Deterministic noise in [-0.5, 0.5).
std::vector<double> noise(size_t frames, uint32_t seed)
{
    std::vector<double> samples(frames);
    for (double& s : samples) {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
    }
    return samples;
}

// A change at an absolute frame, as a normalized value both formats store
// exactly: the linear parameters and the switches at steps of 1/64.
struct Change {
    uint32_t frame;
    int32_t index;
    double normalized;
};

std::vector<Change> automation(uint32_t frames, uint32_t seed)
{
    const int32_t linear[] = { kDepth, kBlend, kResonance, kInput, kOutput, kWaveform, kMode, kRange, kBypass };
    std::vector<Change> changes;
    for (int i = 0; i < 60; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int32_t index = linear[(seed >> 8) % std::size(linear)];
        seed = seed * 1664525u + 1013904223u;
        const uint32_t frame = (seed >> 8) % frames;
        seed = seed * 1664525u + 1013904223u;
        const double normalized = sanitizeParameter(index, ((seed >> 8) % 65) / 64.0);
        changes.push_back({ frame, index, normalized });
    }
    std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.frame < b.frame; });
    return changes;
}

template <typename Sample>
struct Rendered {
    std::vector<Sample> left, right;
};

template <typename Sample>
Rendered<Sample> renderVst2(const Vst2Reference& vst2, const std::vector<double>& input, uint32_t block,
                            const std::vector<Change>& changes)
{
    const auto frames = static_cast<uint32_t>(input.size());
    std::vector<Sample> left(input.begin(), input.end()), right(left);
    Rendered<Sample> out{ std::vector<Sample>(frames), std::vector<Sample>(frames) };
    size_t next = 0;
    for (uint32_t start = 0; start < frames; start += block) {
        const uint32_t end = std::min(start + block, frames);
        for (uint32_t at = start; at < end;) {
            while (next < changes.size() && changes[next].frame <= at) {
                vst2.effect->setParameter(vst2.effect, changes[next].index, static_cast<float>(changes[next].normalized));
                ++next;
            }
            const uint32_t pieceEnd = next < changes.size() ? std::min(end, changes[next].frame) : end;
            Sample* ins[2] = { left.data() + at, right.data() + at };
            Sample* outs[2] = { out.left.data() + at, out.right.data() + at };
            if constexpr (sizeof(Sample) == sizeof(double))
                vst2.effect->processDoubleReplacing(vst2.effect, ins, outs, static_cast<int32_t>(pieceEnd - at));
            else
                vst2.effect->processReplacing(vst2.effect, ins, outs, static_cast<int32_t>(pieceEnd - at));
            at = pieceEnd;
        }
    }
    return out;
}

template <typename Sample>
Rendered<Sample> renderClap(const TestClapPlugin& plugin, const std::vector<double>& input, uint32_t block,
                            const std::vector<Change>& changes)
{
    const auto frames = static_cast<uint32_t>(input.size());
    std::vector<Sample> left(input.begin(), input.end()), right(left);
    Rendered<Sample> out{ std::vector<Sample>(frames), std::vector<Sample>(frames) };
    size_t next = 0;
    for (uint32_t start = 0; start < frames; start += block) {
        const uint32_t end = std::min(start + block, frames);
        TestEventList events;
        for (; next < changes.size() && changes[next].frame < end; ++next)
            events.add(static_cast<clap_id>(changes[next].index), changes[next].frame - start,
                       plainFromNormalized(changes[next].index, changes[next].normalized));
        Sample* ins[2] = { left.data() + start, right.data() + start };
        Sample* outs[2] = { out.left.data() + start, out.right.data() + start };
        clap_audio_buffer_t inBuffer{}, outBuffer{};
        inBuffer.channel_count = outBuffer.channel_count = 2;
        if constexpr (sizeof(Sample) == sizeof(double)) {
            inBuffer.data64 = ins;
            outBuffer.data64 = outs;
        } else {
            inBuffer.data32 = ins;
            outBuffer.data32 = outs;
        }
        RecordingOutputList sent;
        clap_process_t process{};
        process.steady_time = start;
        process.frames_count = end - start;
        process.audio_inputs = &inBuffer;
        process.audio_outputs = &outBuffer;
        process.audio_inputs_count = process.audio_outputs_count = 1;
        process.in_events = events.events();
        process.out_events = sent.output();
        EXPECT_EQ(plugin.plugin->process(plugin.plugin, &process), kClapProcessContinue);
    }
    return out;
}

template <typename Sample>
void expectSameSamples(const std::vector<Sample>& a, const std::vector<Sample>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(Sample)) != 0) FAIL() << "first difference at frame " << i;
}

template <typename Sample>
void compareWithVst2(double rate, uint32_t block)
{
    TestClapPlugin plugin;
    Vst2Reference vst2;
    ASSERT_NE(plugin.plugin, nullptr) << clapModule().error;
    ASSERT_NE(vst2.effect, nullptr) << pluginLoadError();
    ASSERT_TRUE(plugin.start(rate, block));
    vst2.start(static_cast<float>(rate));
    const auto frames = static_cast<uint32_t>(rate / 4);
    const std::vector<double> input = noise(frames, 11);
    const std::vector<Change> changes = automation(frames, static_cast<uint32_t>(rate) + block);
    const Rendered<Sample> expected = renderVst2<Sample>(vst2, input, block, changes);
    const Rendered<Sample> actual = renderClap<Sample>(plugin, input, block, changes);
    expectSameSamples(actual.left, expected.left);
    expectSameSamples(actual.right, expected.right);
    EXPECT_EQ(plugin.saved(), vst2.chunk());
    plugin.stop();
}

}  // namespace

TEST(ClapEntry, InitAndDeinitAreCountedAndTheFactoryNeedsInit)
{
    const ClapModule& module = clapModule();
    ASSERT_NE(module.entry, nullptr) << clapModulePath() << ": " << module.error;
    EXPECT_EQ(module.entry->clap_version.major, 1u);
    const clap_plugin_entry_t& entry = *module.entry;
    // The module was initialized once when loaded; two more balanced pairs
    // leave it usable, and the last deinit takes the factory away.
    EXPECT_TRUE(entry.init(clapModulePath().c_str()));
    EXPECT_TRUE(entry.init(clapModulePath().c_str()));
    entry.deinit();
    entry.deinit();
    EXPECT_NE(entry.get_factory(kClapPluginFactoryId), nullptr);
    entry.deinit();
    EXPECT_EQ(entry.get_factory(kClapPluginFactoryId), nullptr);
    EXPECT_EQ(entry.get_factory(kClapPresetDiscoveryFactoryId), nullptr);
    entry.deinit();  // one too many: harmless
    EXPECT_TRUE(entry.init(clapModulePath().c_str()));
    EXPECT_NE(entry.get_factory(kClapPluginFactoryId), nullptr);
    EXPECT_NE(entry.get_factory(kClapPresetDiscoveryFactoryId), nullptr);
    EXPECT_NE(entry.get_factory(kClapPresetDiscoveryFactoryIdCompat), nullptr);
    EXPECT_EQ(entry.get_factory("clap.no-such-factory"), nullptr);
    EXPECT_EQ(entry.get_factory(nullptr), nullptr);
}

TEST(ClapFactory, DescribesOnePluginAndMakesItForItsIdOnly)
{
    const clap_plugin_factory_t* factory = clapPluginFactory();
    ASSERT_NE(factory, nullptr) << clapModule().error;
    ASSERT_EQ(factory->get_plugin_count(factory), 1u);
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
    const clap_plugin_descriptor_t* d = factory->get_plugin_descriptor(factory, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->id, "com.tamarok84dsp.tamarok84");
    EXPECT_STREQ(d->name, "Tamarok84");
    EXPECT_STREQ(d->vendor, "Tamarok84 DSP");
    EXPECT_STREQ(d->version, TAMAROK_VERSION_TEXT);
    std::vector<std::string> features;
    for (const char* const* f = d->features; *f != nullptr; ++f) features.push_back(*f);
    EXPECT_EQ(features, (std::vector<std::string>{ "audio-effect", "filter", "stereo" }));

    TestClapHost host;
    EXPECT_EQ(factory->create_plugin(factory, &host.host, "com.tamarok84dsp.other"), nullptr);
    EXPECT_EQ(factory->create_plugin(factory, nullptr, d->id), nullptr);
    host.host.clap_version.major = 0;
    EXPECT_EQ(factory->create_plugin(factory, &host.host, d->id), nullptr);
}

TEST(ClapParams, TheElevenInTheVst2OrderInPlainUnits)
{
    TestClapPlugin plugin;
    Vst2Reference vst2;
    ASSERT_NE(plugin.plugin, nullptr) << clapModule().error;
    ASSERT_NE(vst2.effect, nullptr) << pluginLoadError();
    const clap_plugin_params_t& params = plugin.params();
    ASSERT_EQ(params.count(plugin.plugin), static_cast<uint32_t>(vst2.effect->numParams));
    for (uint32_t i = 0; i < params.count(plugin.plugin); ++i) {
        SCOPED_TRACE(kParameterInfo[i].name);
        clap_param_info_t info{};
        ASSERT_TRUE(params.get_info(plugin.plugin, i, &info));
        EXPECT_EQ(info.id, i);
        char vst2Name[kVstMaxParamStrLen] = {};
        vst2.dispatch(effGetParamName, static_cast<int32_t>(i), 0, vst2Name);
        EXPECT_EQ(std::string(info.name).rfind(vst2Name, 0), 0u);
        EXPECT_STREQ(info.name, kParameterInfo[i].name);
        EXPECT_EQ(info.min_value, kParameterInfo[i].minimum);
        EXPECT_EQ(info.max_value, kParameterInfo[i].maximum);
        EXPECT_NE(info.flags & kClapParamIsAutomatable, 0u);
        // The default, and the value now, are the VST2 plug-in's fresh values.
        const double fresh = vst2.effect->getParameter(vst2.effect, static_cast<int32_t>(i));
        EXPECT_FLOAT_EQ(static_cast<float>(normalizedFromPlain(static_cast<int32_t>(i), info.default_value)), fresh);
        EXPECT_EQ(plugin.value(i), info.default_value);
    }
    const struct {
        int32_t index;
        uint32_t flags;
    } kinds[] = {
        { kBypass, kClapParamIsBypass | kClapParamIsStepped },
        { kWaveform, kClapParamIsStepped | kClapParamIsEnum },
        { kMode, kClapParamIsStepped | kClapParamIsEnum },
        { kRange, kClapParamIsStepped | kClapParamIsEnum },
        { kCentre, 0 },
    };
    for (const auto& k : kinds) {
        clap_param_info_t info{};
        params.get_info(plugin.plugin, static_cast<uint32_t>(k.index), &info);
        EXPECT_EQ(info.flags & ~kClapParamIsAutomatable, k.flags) << kParameterInfo[k.index].name;
    }
    clap_param_info_t info{};
    EXPECT_FALSE(params.get_info(plugin.plugin, kParameterCount, &info));
    double value = 0.0;
    EXPECT_FALSE(params.get_value(plugin.plugin, 999, &value));
}

TEST(ClapParams, TextsAreThePanelsReadoutsAndReadBack)
{
    TestClapPlugin plugin;
    Vst2Reference vst2;
    ASSERT_NE(plugin.plugin, nullptr) << clapModule().error;
    ASSERT_NE(vst2.effect, nullptr) << pluginLoadError();
    struct Case {
        int32_t index;
        double plain;
        const char* text;
    };
    const Case cases[] = {
        { kCentre, 800.0, "800.00 Hz" }, { kRate, 0.5, "0.50 Hz" },       { kResonance, 1.985, "1.99 Q" },
        { kBlend, 65.0, "65.00 %" },     { kOutput, -24.0, "-24.00 dB" },  { kDepth, 3.0, "3.00 oct" },
        { kWaveform, 1.0, "Rising saw" }, { kWaveform, 2.0, "Falling saw" }, { kMode, 0.0, "Manual" },
        { kRange, 1.0, "x10" },          { kBypass, 1.0, "On" },           { kBypass, 0.0, "Off" },
        { kCentre, 1e9, "8000.00 Hz" },  { kCentre, std::nan(""), "80.00 Hz" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text(plugin, static_cast<clap_id>(c.index), c.plain), c.text);
    }
    // Every text reads back to a value that gives the same text.
    for (int32_t i = 0; i < kParameterCount; ++i) {
        for (int step = 0; step <= 16; ++step) {
            const double plain = plainFromNormalized(i, sanitizeParameter(i, step / 16.0));
            const std::string written = text(plugin, static_cast<clap_id>(i), plain);
            double read = 0.0;
            ASSERT_TRUE(plugin.params().text_to_value(plugin.plugin, static_cast<clap_id>(i), written.c_str(), &read)) << written;
            EXPECT_EQ(text(plugin, static_cast<clap_id>(i), read), written);
        }
    }
    // Numbers as the VST2 plug-in reads them, words in any case.
    const struct {
        int32_t index;
        const char* text;
        const char* vst2Text;
    } reads[] = { { kCentre, "440 Hz", "440" }, { kOutput, "-3.5", "-3.5" }, { kWaveform, "FALLING SAW", "2" }, { kMode, "lfo", "1" } };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.text);
        double plain = 0.0;
        ASSERT_TRUE(plugin.params().text_to_value(plugin.plugin, static_cast<clap_id>(r.index), r.text, &plain));
        ASSERT_EQ(vst2.dispatch(effString2Parameter, r.index, 0, const_cast<char*>(r.vst2Text)), 1);
        EXPECT_EQ(static_cast<float>(normalizedFromPlain(r.index, plain)), vst2.effect->getParameter(vst2.effect, r.index));
    }
    double plain = 7.0;
    for (const char* bad : { "", "abc", "inf", "nan" }) EXPECT_FALSE(plugin.params().text_to_value(plugin.plugin, kCentre, bad, &plain)) << bad;
    EXPECT_FALSE(plugin.params().text_to_value(plugin.plugin, kCentre, nullptr, &plain));
    EXPECT_EQ(plain, 7.0);
    char small[4] = { 'x', 'x', 'x', 'x' };
    ASSERT_TRUE(plugin.params().value_to_text(plugin.plugin, kCentre, 800.0, small, sizeof small));
    EXPECT_STREQ(small, "800");
    EXPECT_FALSE(plugin.params().value_to_text(plugin.plugin, 999, 1.0, small, sizeof small));
}

TEST(ClapProcess, SoundsAsTheVst2PluginBitForBitAtTheEventsOffsets)
{
    const struct {
        double rate;
        uint32_t block;
        bool doubles;
    } cases[] = { { 44100.0, 512, false }, { 48000.0, 64, true }, { 96000.0, 4096, false }, { 8000.0, 1, true }, { 192000.0, 333, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, blocks of " << c.block << (c.doubles ? ", 64-bit" : ", 32-bit"));
        if (c.doubles) compareWithVst2<double>(c.rate, c.block);
        else compareWithVst2<float>(c.rate, c.block);
    }
}

TEST(ClapProcess, FlushAppliesEventsWithoutAudio)
{
    TestClapPlugin plugin;
    ASSERT_NE(plugin.plugin, nullptr) << clapModule().error;
    TestEventList events;
    events.add(kBlend, 0, 25.0);
    events.add(kWaveform, 300, 2.0);  // no samples: every time counts
    events.add(999, 0, 1.0);
    RecordingOutputList sent;
    plugin.params().flush(plugin.plugin, events.events(), sent.output());
    EXPECT_EQ(plugin.value(kBlend), 25.0);
    EXPECT_EQ(plugin.value(kWaveform), 2.0);
    plugin.params().flush(plugin.plugin, nullptr, nullptr);
}

TEST(ClapProcess, HostileBlocksAreHarmless)
{
    TestClapPlugin plugin;
    ASSERT_NE(plugin.plugin, nullptr) << clapModule().error;
    clap_process_t empty{};
    EXPECT_EQ(plugin.plugin->process(plugin.plugin, &empty), kClapProcessError);  // not active
    EXPECT_FALSE(plugin.plugin->activate(plugin.plugin, 7999.0, 1, 512));
    EXPECT_FALSE(plugin.plugin->activate(plugin.plugin, std::nan(""), 1, 512));
    ASSERT_TRUE(plugin.start(44100.0, 256));
    EXPECT_FALSE(plugin.plugin->activate(plugin.plugin, 48000.0, 1, 512));  // already active

    std::vector<float> left(1024, 0.5f), right(1024, 0.5f), outLeft(1024, 7.0f), outRight(1024, 7.0f);
    float* ins[2] = { left.data(), right.data() };
    float* outs[2] = { outLeft.data(), outRight.data() };
    clap_audio_buffer_t in{ ins, nullptr, 2, 0, 0 }, out{ outs, nullptr, 2, 0, 0 };
    TestEventList events;
    events.add(kDepth, 100, 3.0);
    events.add(kCentre, 50, std::nan(""));      // out of order, and NaN
    events.add(kBlend, 100000, 100.0);          // past the block
    events.add(12345, 3, 1.0);                  // no such parameter
    // Events of other kinds and spaces, and one whose size is too small for
    // a value, all naming Output: none of them is a value for it.
    for (const auto& [space, type, size] : { std::tuple<uint16_t, uint16_t, uint32_t>{ 0, 0, 56 }, { 0, kClapEventParamMod, 56 },
                                             { 7, kClapEventParamValue, 56 }, { 0, kClapEventParamValue, 40 } }) {
        events.add(kOutput, 10, -24.0);
        events.values.back().header.space_id = space;
        events.values.back().header.type = type;
        events.values.back().header.size = size;
    }
    clap_process_t process{};
    process.frames_count = 1024;  // more than promised
    process.audio_inputs = &in;
    process.audio_outputs = &out;
    process.audio_inputs_count = process.audio_outputs_count = 1;
    process.in_events = events.events();
    EXPECT_EQ(plugin.plugin->process(plugin.plugin, &process), kClapProcessContinue);
    EXPECT_NE(outLeft[255], 7.0f);
    EXPECT_EQ(outLeft[256], 7.0f);
    EXPECT_EQ(plugin.value(kDepth), 3.0);
    EXPECT_EQ(plugin.value(kCentre), 80.0);
    EXPECT_EQ(plugin.value(kBlend), 100.0);
    EXPECT_EQ(plugin.value(kOutput), 0.0);

    // Missing buffers, channels and lists.
    float* missing[2] = { nullptr, nullptr };
    clap_audio_buffer_t none{ missing, nullptr, 2, 0, 0 }, noData{ nullptr, nullptr, 2, 0, 0 };
    for (clap_audio_buffer_t* buffer : { &none, &noData }) {
        process.audio_inputs = process.audio_outputs = buffer;
        process.in_events = nullptr;
        process.frames_count = 64;
        EXPECT_EQ(plugin.plugin->process(plugin.plugin, &process), kClapProcessContinue);
    }
    process.audio_inputs_count = process.audio_outputs_count = 0;
    EXPECT_EQ(plugin.plugin->process(plugin.plugin, &process), kClapProcessContinue);
    EXPECT_EQ(plugin.plugin->process(plugin.plugin, nullptr), kClapProcessError);
    plugin.plugin->reset(plugin.plugin);
    plugin.stop();
}

// After loud input the resonant filter rings on; reset, and a restart of
// processing, clear that, so the next block sounds as a fresh instance's.
TEST(ClapProcess, ResetAndARestartSoundAsAFreshInstance)
{
    const auto block = [](const TestClapPlugin& plugin, float level) {
        std::vector<float> l(512), r(512), ol(512), orr(512);
        for (size_t i = 0; i < l.size(); ++i) l[i] = r[i] = level * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
        processStereo(plugin, l, r, ol, orr);
        return ol;
    };
    TestClapPlugin fresh;
    ASSERT_NE(fresh.plugin, nullptr) << clapModule().error;
    ASSERT_TRUE(fresh.start(44100.0, 512));
    const std::vector<float> expected = block(fresh, 0.25f);

    const struct {
        const char* name;
        void (*clear)(const clap_plugin_t*);
        bool clears;
    } ways[] = {
        { "nothing", [](const clap_plugin_t*) {}, false },
        { "reset", [](const clap_plugin_t* p) { p->reset(p); }, true },
        { "stop and start processing", [](const clap_plugin_t* p) { p->stop_processing(p); p->start_processing(p); }, true },
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        TestClapPlugin played;
        ASSERT_TRUE(played.start(44100.0, 512));
        for (int i = 0; i < 8; ++i) block(played, 1.0f);
        way.clear(played.plugin);
        EXPECT_EQ(block(played, 0.25f) == expected, way.clears);
    }
}

TEST(ClapProcess, ConstantOutputIsMarkedOnlyWhenItIs)
{
    TestClapPlugin plugin;
    ASSERT_NE(plugin.plugin, nullptr) << clapModule().error;
    ASSERT_TRUE(plugin.start(44100.0, 512));
    const auto run = [&](float level, bool constantIn) {
        std::vector<float> l(512, level), r(512, level), ol(512), orr(512);
        return processStereo(plugin, l, r, ol, orr, constantIn ? 3u : 0u);
    };
    run(0.9f, false);
    EXPECT_EQ(run(0.0f, true), 0u);  // the filter rings on
    uint64_t last = 0;
    for (int i = 0; i < 400; ++i) last = run(0.0f, true);
    EXPECT_EQ(last, 3u);
    EXPECT_EQ(run(0.5f, false), 0u);
    plugin.stop();
}

TEST(ClapPorts, AStereoMainPairInPlaceWith64Bits)
{
    TestClapPlugin plugin;
    ASSERT_NE(plugin.plugin, nullptr) << clapModule().error;
    const auto* ports = plugin.extension<clap_plugin_audio_ports_t>(kClapExtAudioPorts);
    ASSERT_NE(ports, nullptr);
    for (bool isInput : { true, false }) {
        ASSERT_EQ(ports->count(plugin.plugin, isInput), 1u);
        clap_audio_port_info_t info{};
        ASSERT_TRUE(ports->get(plugin.plugin, 0, isInput, &info));
        EXPECT_EQ(info.channel_count, 2u);
        EXPECT_STREQ(info.port_type, "stereo");
        EXPECT_EQ(info.flags, kClapAudioPortIsMain | kClapAudioPortSupports64Bits);
        EXPECT_EQ(info.in_place_pair, info.id);
        EXPECT_FALSE(ports->get(plugin.plugin, 1, isInput, &info));
    }
    EXPECT_EQ(plugin.extension<clap_plugin_latency_t>(kClapExtLatency)->get(plugin.plugin), 0u);
    ASSERT_TRUE(plugin.start(96000.0, 64));
    EXPECT_EQ(plugin.extension<clap_plugin_tail_t>(kClapExtTail)->get(plugin.plugin), 96000u);
    EXPECT_EQ(plugin.extension<void>("clap.render"), nullptr);
    plugin.stop();
}

TEST(ClapState, TheVst2ChunkInAndOutInAnyPieces)
{
    const std::vector<unsigned char> unusual = chunkOf(unusualState());
    std::vector<unsigned char> version1(unusual.begin(), unusual.begin() + static_cast<long>(kStateChunkVersion1Bytes));
    version1[4] = 1;
    StateChunk version1State = unusualState();
    version1State.appearance = 0;
    const struct {
        const char* name;
        std::vector<unsigned char> stream, expected;
    } cases[] = { { "version 2", unusual, unusual }, { "version 1", version1, chunkOf(version1State) } };
    for (const auto& c : cases) {
        for (uint64_t piece : { 0u, 1u, 7u }) {
            SCOPED_TRACE(testing::Message() << c.name << ", pieces of " << piece);
            TestClapPlugin plugin;
            Vst2Reference vst2;
            ASSERT_NE(plugin.plugin, nullptr) << clapModule().error;
            TestInputStream in(c.stream);
            in.pieceBytes = piece;
            ASSERT_TRUE(plugin.state().load(plugin.plugin, &in.stream));
            TestOutputStream out;
            out.pieceBytes = piece;
            ASSERT_TRUE(plugin.state().save(plugin.plugin, &out.stream));
            EXPECT_EQ(out.bytes, c.expected);
            vst2.dispatch(effSetChunk, 0, static_cast<intptr_t>(c.stream.size()), const_cast<unsigned char*>(c.stream.data()));
            EXPECT_EQ(out.bytes, vst2.chunk());
            EXPECT_EQ(plugin.host.record.rescans, std::vector<uint32_t>{ kClapParamRescanValues });
        }
    }
}

TEST(ClapState, DamagedStreamsAreRefusedWhole)
{
    const std::vector<unsigned char> unusual = chunkOf(unusualState());
    std::vector<std::pair<std::string, TestInputStream>> damaged;
    for (size_t size = 0; size < unusual.size(); ++size)
        if (size != kStateChunkVersion1Bytes)
            damaged.emplace_back("cut at " + std::to_string(size),
                                 TestInputStream({ unusual.begin(), unusual.begin() + static_cast<long>(size) }));
    const struct {
        const char* name;
        size_t at;
        unsigned char value;
    } fields[] = { { "magic", 0, 'X' }, { "version", 4, 3 }, { "program", 8, 5 }, { "count", 12, 12 }, { "appearance", 104, 3 } };
    for (const auto& f : fields) {
        std::vector<unsigned char> bytes = unusual;
        bytes[f.at] = f.value;
        damaged.emplace_back(f.name, TestInputStream(bytes));
    }
    std::vector<unsigned char> longer = unusual;
    longer.insert(longer.end(), 5000, 0);
    damaged.emplace_back("longer than any state", TestInputStream(longer));
    for (int after = 0; after < 4; ++after) {
        TestInputStream failing(unusual);
        failing.pieceBytes = 40;
        failing.failAfter = after;
        damaged.emplace_back("fails after " + std::to_string(after) + " reads", failing);
    }
    for (auto& [name, stream] : damaged) {
        SCOPED_TRACE(name);
        TestClapPlugin plugin;
        ASSERT_NE(plugin.plugin, nullptr) << clapModule().error;
        const std::vector<unsigned char> before = plugin.saved();
        stream.stream.ctx = &stream;
        EXPECT_FALSE(plugin.state().load(plugin.plugin, &stream.stream));
        EXPECT_EQ(plugin.saved(), before);
        EXPECT_TRUE(plugin.host.record.rescans.empty());
    }
    TestClapPlugin plugin;
    EXPECT_FALSE(plugin.state().load(plugin.plugin, nullptr));
    EXPECT_FALSE(plugin.state().save(plugin.plugin, nullptr));
}

TEST(ClapPresets, DiscoveryListsTheFiveProgramsAndLoadingOneSetsItsValues)
{
    const clap_plugin_entry_t* entry = clapModule().entry;
    ASSERT_NE(entry, nullptr) << clapModule().error;
    const auto* discovery = static_cast<const clap_preset_discovery_factory_t*>(entry->get_factory(kClapPresetDiscoveryFactoryId));
    ASSERT_NE(discovery, nullptr);
    ASSERT_EQ(discovery->count(discovery), 1u);
    const clap_preset_discovery_provider_descriptor_t* descriptor = discovery->get_descriptor(discovery, 0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(discovery->get_descriptor(discovery, 1), nullptr);

    struct Found {
        std::vector<clap_preset_discovery_location_t> locations;
        std::vector<std::pair<std::string, std::string>> presets;  // name, load key
        std::vector<std::string> pluginIds;
    } found;
    clap_preset_discovery_indexer_t indexer{};
    indexer.clap_version = kClapVersion;
    indexer.name = "test indexer";
    indexer.indexer_data = &found;
    indexer.declare_filetype = [](const clap_preset_discovery_indexer_t*, const clap_preset_discovery_filetype_t*) { return true; };
    indexer.declare_location = [](const clap_preset_discovery_indexer_t* i, const clap_preset_discovery_location_t* l) {
        static_cast<Found*>(i->indexer_data)->locations.push_back(*l);
        return true;
    };
    indexer.declare_soundpack = [](const clap_preset_discovery_indexer_t*, const void*) { return true; };
    indexer.get_extension = [](const clap_preset_discovery_indexer_t*, const char*) -> const void* { return nullptr; };
    EXPECT_EQ(discovery->create(discovery, &indexer, "no.such.provider"), nullptr);
    const clap_preset_discovery_provider_t* provider = discovery->create(discovery, &indexer, descriptor->id);
    ASSERT_NE(provider, nullptr);
    ASSERT_TRUE(provider->init(provider));
    ASSERT_EQ(found.locations.size(), 1u);
    EXPECT_EQ(found.locations[0].kind, kClapPresetDiscoveryLocationPlugin);
    EXPECT_EQ(found.locations[0].location, nullptr);
    EXPECT_EQ(found.locations[0].flags, kClapPresetDiscoveryIsFactoryContent);

    clap_preset_discovery_metadata_receiver_t receiver{};
    receiver.receiver_data = &found;
    receiver.on_error = [](const clap_preset_discovery_metadata_receiver_t*, int32_t, const char*) { ADD_FAILURE(); };
    receiver.begin_preset = [](const clap_preset_discovery_metadata_receiver_t* r, const char* name, const char* key) {
        static_cast<Found*>(r->receiver_data)->presets.emplace_back(name, key);
        return true;
    };
    receiver.add_plugin_id = [](const clap_preset_discovery_metadata_receiver_t* r, const clap_universal_plugin_id_t* id) {
        static_cast<Found*>(r->receiver_data)->pluginIds.push_back(std::string(id->abi) + ":" + id->id);
    };
    receiver.set_soundpack_id = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
    receiver.set_flags = [](const clap_preset_discovery_metadata_receiver_t*, uint32_t) {};
    receiver.add_creator = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
    receiver.set_description = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
    receiver.set_timestamps = [](const clap_preset_discovery_metadata_receiver_t*, uint64_t, uint64_t) {};
    receiver.add_feature = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
    receiver.add_extra_info = [](const clap_preset_discovery_metadata_receiver_t*, const char*, const char*) {};
    ASSERT_TRUE(provider->get_metadata(provider, kClapPresetDiscoveryLocationPlugin, nullptr, &receiver));
    provider->destroy(provider);
    ASSERT_EQ(found.presets.size(), static_cast<size_t>(kProgramCount));
    for (int32_t p = 0; p < kProgramCount; ++p) {
        SCOPED_TRACE(kProgramNames[p]);
        EXPECT_EQ(found.presets[static_cast<size_t>(p)].first, kProgramNames[p]);
        EXPECT_EQ(found.pluginIds[static_cast<size_t>(p)], "clap:com.tamarok84dsp.tamarok84");

        // Loading it by its key sets its values, the current program's too.
        TestClapPlugin plugin;
        Vst2Reference vst2;
        ASSERT_NE(plugin.plugin, nullptr);
        const auto* load = plugin.extension<clap_plugin_preset_load_t>(kClapExtPresetLoad);
        ASSERT_NE(load, nullptr);
        const std::string& key = found.presets[static_cast<size_t>(p)].second;
        ASSERT_TRUE(load->from_location(plugin.plugin, kClapPresetDiscoveryLocationPlugin, nullptr, key.c_str()));
        plugin.params().flush(plugin.plugin, nullptr, nullptr);
        TestEventList edit;
        edit.add(kDepth, 0, 0.1);
        plugin.params().flush(plugin.plugin, edit.events(), nullptr);
        ASSERT_TRUE(load->from_location(plugin.plugin, kClapPresetDiscoveryLocationPlugin, nullptr, key.c_str()));
        vst2.dispatch(effSetProgram, 0, p == 0 ? 1 : 0);
        vst2.dispatch(effSetProgram, 0, p);
        EXPECT_EQ(plugin.saved(), vst2.chunk());
        EXPECT_EQ(plugin.host.record.presetsLoaded, (std::vector<std::string>{ key, key }));
    }
    TestClapPlugin plugin;
    const auto* load = plugin.extension<clap_plugin_preset_load_t>(kClapExtPresetLoadCompat);
    ASSERT_NE(load, nullptr);
    EXPECT_FALSE(load->from_location(plugin.plugin, kClapPresetDiscoveryLocationPlugin, nullptr, "Wah"));
    EXPECT_FALSE(load->from_location(plugin.plugin, 0, "/some/file", "Sweep"));
    EXPECT_EQ(plugin.host.record.presetErrors, 2);
}

TEST(ClapThreads, MainThreadCallsFromAnotherThreadAreRefused)
{
    TestClapPlugin plugin;
    ASSERT_NE(plugin.plugin, nullptr) << clapModule().error;
    const std::vector<unsigned char> before = plugin.saved();
    std::thread other([&] {
        EXPECT_FALSE(plugin.plugin->activate(plugin.plugin, 44100.0, 1, 512));
        TestInputStream in(before);
        EXPECT_FALSE(plugin.state().load(plugin.plugin, &in.stream));
        TestOutputStream out;
        EXPECT_FALSE(plugin.state().save(plugin.plugin, &out.stream));
        const auto* gui = plugin.extension<clap_plugin_gui_t>(kClapExtGui);
        EXPECT_FALSE(gui->create(plugin.plugin, nullptr, false));
    });
    other.join();
    // And on the main thread all of it works.
    EXPECT_TRUE(plugin.plugin->activate(plugin.plugin, 44100.0, 1, 512));
    plugin.plugin->deactivate(plugin.plugin);
}
