// The LV2 plug-in driven through liblilv as a host drives it, against the
// VST2 plug-in library loaded beside the test: the same settings must give
// the same sound.

#include <gtest/gtest.h>
#include <lv2/units/units.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "lv2/Lv2Ports.h"
#include "panel/PanelLayout.h"
#include "plugin/Programs.h"
#include "tests/lv2/Lv2TestHost.h"
#include "tools/TestSignal.h"

namespace {

constexpr double kParityTolerance = 1e-6;  // of full scale
constexpr size_t kVst2BlockFrames = 512;

StereoBuffer<float> sawInput(double sampleRate, double seconds)
{
    const WavAudio audio =
        makeTestSignal(TestSignalKind::saw, static_cast<uint32_t>(sampleRate), static_cast<size_t>(sampleRate * seconds));
    StereoBuffer<float> input(audio.frameCount());
    for (size_t i = 0; i < input.frames(); ++i) {
        input.left[i] = static_cast<float>(audio.channels[0][i]);
        input.right[i] = static_cast<float>(audio.channels[1][i]);
    }
    return input;
}

// A parameter set as each format's host sets it: the VST2 plug-in gets the
// normalized value, the LV2 plug-in's port the plain one it stands for.
struct Change {
    int32_t parameter;
    float normalized;
    float port;
};

struct Settings {
    int32_t program = -1;  // -1: the defaults; else a program, or the LV2 preset of its name
    std::vector<Change> changes;
};

StereoBuffer<float> renderVst2(double sampleRate, const Settings& settings, const StereoBuffer<float>& input)
{
    DllInstance vst2;
    EXPECT_NE(vst2.effect, nullptr) << pluginLoadError();
    if (vst2.effect == nullptr) return StereoBuffer<float>(0);
    vst2.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    if (settings.program >= 0) vst2.dispatch(effSetProgram, 0, settings.program);
    for (const Change& change : settings.changes) vst2.set(change.parameter, change.normalized);
    vst2.dispatch(effMainsChanged, 0, 1);
    vst2.dispatch(effStartProcess);
    return renderReplacing(vst2, input, kVst2BlockFrames);
}

// Settings applied before activation, as a host applies a preset it opens.
void applyToLv2(Lv2Instance& lv2, const Settings& settings)
{
    if (settings.program >= 0) {
        LilvState* preset = loadPreset(kProgramNames[settings.program]);
        ASSERT_NE(preset, nullptr) << "no preset " << kProgramNames[settings.program];
        lv2.restoreThroughLilv(preset);
        lilv_state_free(preset);
    }
    for (const Change& change : settings.changes) lv2.control(change.parameter) = change.port;
}

StereoBuffer<float> renderLv2(double sampleRate, const Settings& settings, const StereoBuffer<float>& input)
{
    Lv2Instance lv2(sampleRate);
    EXPECT_NE(lv2.instance, nullptr);
    if (lv2.instance == nullptr) return StereoBuffer<float>(0);
    applyToLv2(lv2, settings);
    lv2.activate();
    return renderLv2(lv2, input, irregularBlockSizes());
}

// The largest difference between two renders; NaN matches only NaN.
double maxDifference(const StereoBuffer<float>& a, const StereoBuffer<float>& b)
{
    if (a.frames() != b.frames()) return std::numeric_limits<double>::infinity();
    double largest = 0.0;
    for (const auto& [x, y] : { std::pair{ &a.left, &b.left }, std::pair{ &a.right, &b.right } })
        for (size_t i = 0; i < x->size(); ++i) {
            const float u = (*x)[i];
            const float v = (*y)[i];
            if (std::isnan(u) || std::isnan(v)) {
                if (std::isnan(u) != std::isnan(v)) return std::numeric_limits<double>::infinity();
                continue;
            }
            if (u == v) continue;  // equal infinities too
            largest = std::fmax(largest, std::fabs(static_cast<double>(u) - static_cast<double>(v)));
        }
    return largest;
}

bool sameBits(const StereoBuffer<float>& a, const StereoBuffer<float>& b)
{
    return a.frames() == b.frames() && std::memcmp(a.left.data(), b.left.data(), a.frames() * sizeof(float)) == 0 &&
           std::memcmp(a.right.data(), b.right.data(), a.frames() * sizeof(float)) == 0;
}

double peak(const StereoBuffer<float>& audio)
{
    double largest = 0.0;
    for (const std::vector<float>* channel : { &audio.left, &audio.right })
        for (float v : *channel) largest = std::fmax(largest, std::fabs(static_cast<double>(v)));
    return largest;
}

class Lv2Bundle : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(lv2Host().plugin, nullptr) << lv2Host().loadError;
        ASSERT_NE(pluginEntry(), nullptr) << pluginLoadError();
    }
};

// Values whose plain form, as a float, maps back to the same normalized
// double: both formats then hold the very same parameters.
const std::vector<Change> kExactValues = {
    { kRate, 1.0f, 2.0f },        { kCentre, 0.5f, 800.0f }, { kDepth, 0.5f, 1.5f },  { kBlend, 0.5f, 50.0f },
    { kResonance, 0.5f, 3.25f },  { kInput, 0.5f, -6.0f },   { kOutput, 0.5f, -9.0f },
};

std::vector<Change> exactValuesWith(std::vector<Change> switches)
{
    std::vector<Change> changes = kExactValues;
    changes.insert(changes.end(), switches.begin(), switches.end());
    return changes;
}

TEST_F(Lv2Bundle, SoundsLikeTheVst2PluginWithTheSameSettings)
{
    struct Case {
        const char* name;
        Settings settings;
        bool sameBits;  // every value that reaches the sound maps exactly
    };
    const Change bypass = { kBypass, 1.0f, 0.0f };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        { "defaults", { -1, {} }, false },
        { "preset Sweep", { 0, {} }, false },
        { "preset Pedal", { 1, {} }, false },
        { "preset Fast", { 2, {} }, false },
        { "preset Rise", { 3, {} }, false },
        { "preset Fall", { 4, {} }, false },
        // Bypassed, the input passes as it is, whatever the other values.
        { "defaults, bypassed", { -1, { bypass } }, true },
        { "preset Fall, bypassed", { 4, { bypass } }, true },
        { "exact values, triangle", { -1, kExactValues }, true },
        { "exact values, rising saw", { -1, exactValuesWith({ { kWaveform, 0.5f, 1.0f } }) }, true },
        { "exact values, falling saw x10",
          { -1, exactValuesWith({ { kWaveform, 1.0f, 2.0f }, { kRange, 1.0f, 1.0f } }) },
          true },
        { "exact values, manual", { -1, exactValuesWith({ { kMode, 0.0f, 0.0f } }) }, true },
        // The dry path alone, through gains of 0 dB.
        { "defaults with blend 0", { -1, { { kBlend, 0.0f, 0.0f } } }, true },
        // In manual mode the inexact Rate does not reach the sound.
        { "Pedal with resonance 6 and depth 3", { 1, { { kResonance, 1.0f, 6.0f }, { kDepth, 1.0f, 3.0f } } }, true },
        // Port values beyond the ranges, infinite or NaN, end where the VST2
        // plug-in puts the same nonsense: beyond an end at that end, NaN and
        // the infinities at the bottom, and an Enabled of NaN processing, as
        // a Bypass of NaN does.
        { "controls out of range or NaN",
          { -1,
            { { kRate, 0.0f, inf }, { kCentre, 0.0f, -5.0f }, { kDepth, 0.0f, -3.0f }, { kBlend, 1.0f, 1e30f },
              { kResonance, 0.0f, nan }, { kInput, 1.0f, 1e30f }, { kOutput, 0.0f, -inf }, { kBypass, nan, nan },
              { kWaveform, 1.0f, 7.0f }, { kMode, 1.0f, 0.7f }, { kRange, 0.0f, -1.0f } } },
          true },
    };
    const StereoBuffer<float> input = sawInput(44100.0, 2.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StereoBuffer<float> vst2 = renderVst2(44100.0, c.settings, input);
        const StereoBuffer<float> lv2 = renderLv2(44100.0, c.settings, input);
        ASSERT_GT(peak(vst2), 0.05);
        EXPECT_LE(maxDifference(lv2, vst2), kParityTolerance);
        if (c.sameBits) {
            EXPECT_TRUE(sameBits(lv2, vst2)) << "largest difference " << maxDifference(lv2, vst2);
        }
    }
}

TEST_F(Lv2Bundle, InstantiatesAtTheRatesTheVst2PluginTakes)
{
    struct Case {
        double sampleRate;
        bool taken;
    };
    const Case cases[] = {
        { 8000.0, true },   { 22050.0, true },  { 44100.0, true },  { 48000.0, true },
        { 96000.0, true },  { 192000.0, true }, { 768000.0, true },
        { 1000.0, false },  { 7999.0, false },  { 768001.0, false }, { 1e7, false },
        { 0.0, false },     { -44100.0, false }, { std::numeric_limits<double>::quiet_NaN(), false },
        { std::numeric_limits<double>::infinity(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz");
        LilvInstance* instance = lilv_plugin_instantiate(lv2Host().plugin, c.sampleRate, lv2Host().features);
        EXPECT_EQ(instance != nullptr, c.taken);
        lilv_instance_free(instance);
        if (!c.taken) continue;
        // The rate reaches the filter: the sound is the VST2 plug-in's at that rate.
        const StereoBuffer<float> input = sawInput(c.sampleRate, 0.5);
        EXPECT_LE(maxDifference(renderLv2(c.sampleRate, {}, input), renderVst2(c.sampleRate, {}, input)), kParityTolerance);
    }
}

TEST_F(Lv2Bundle, PositionFollowsTheFilter)
{
    constexpr double kSampleRate = 48000.0;
    constexpr uint32_t kBlockFrames = 64;
    struct Case {
        const char* name;
        Settings settings;
        double lfoHz;  // 0: manual
        double position;  // manual: where it rests; LFO: how far it swings either side of the centre
    };
    const double octavesOnScale = std::log2(100.0);  // the position spans two decades
    const double sweepHz = 0.05 * std::pow(40.0, 0.62);  // Rate 0.62
    const double fastHz = 10.0 * 0.05 * std::pow(40.0, 0.4);  // Rate 0.4, Range x10
    const Case cases[] = {
        { "manual at 80 Hz", { 1, { { kCentre, 0.0f, 80.0f } } }, 0.0, 0.0 },
        { "manual at 800 Hz", { 1, {} }, 0.0, 0.5 },
        { "manual at 8 kHz", { 1, { { kCentre, 1.0f, 8000.0f } } }, 0.0, 1.0 },
        { "Sweep", { 0, {} }, sweepHz, 1.2 / octavesOnScale },
        { "Fast", { 2, {} }, fastHz, 0.6 / octavesOnScale },
        { "Fall", { 4, {} }, 2.0 * sweepHz, 1.8 / octavesOnScale },  // a saw ramps once per half of the triangle's cycle
    };
    const std::vector<float> silence(kBlockFrames);
    std::vector<float> out(kBlockFrames);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lv2Instance lv2(kSampleRate);
        ASSERT_NE(lv2.instance, nullptr);
        applyToLv2(lv2, c.settings);
        lv2.activate();
        std::vector<double> positions;
        for (double t = 0.0; t < 6.0; t += kBlockFrames / kSampleRate) {
            lv2.run(silence.data(), silence.data(), out.data(), out.data(), kBlockFrames);
            positions.push_back(lv2.position);
        }
        const auto [low, high] = std::minmax_element(positions.begin(), positions.end());
        EXPECT_GE(*low, 0.0);
        EXPECT_LE(*high, 1.0);
        if (c.lfoHz == 0.0) {
            EXPECT_NEAR(positions.back(), c.position, 1e-9);
            continue;
        }
        // The LFO's period, from the times the position rises through the
        // middle of its range.
        const double middle = (*low + *high) / 2.0;
        std::vector<double> rises;
        for (size_t i = 1; i < positions.size(); ++i)
            if (positions[i - 1] < middle && positions[i] >= middle) rises.push_back(i * kBlockFrames / kSampleRate);
        ASSERT_GE(rises.size(), 2u);
        const double periodSeconds = (rises.back() - rises.front()) / static_cast<double>(rises.size() - 1);
        EXPECT_NEAR(periodSeconds * c.lfoHz, 1.0, 0.02);
        EXPECT_NEAR((*high - *low) / 2.0, c.position, 0.05 * c.position);
    }
}

// LV2's toggle: above zero is on, zero or below is off. The Enabled port at
// any value processes exactly as at 1 or bypasses exactly as at 0; NaN
// processes, as a Bypass of NaN does in the VST2 plug-in.
TEST_F(Lv2Bundle, EnabledReadsAsAnLv2Toggle)
{
    struct Case {
        float enabled;
        bool processes;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        { 1.0f, true },  { 0.3f, true },   { 0.5f, true },   { 1e-30f, true }, { 7.0f, true },
        { inf, true },   { nan, true },    { 0.0f, false },  { -0.0f, false }, { -0.3f, false },
        { -1.0f, false }, { -inf, false },
    };
    const StereoBuffer<float> input = sawInput(44100.0, 0.5);
    auto render = [&input](float enabled) { return renderLv2(44100.0, { -1, { { kBypass, 0.0f, enabled } } }, input); };
    const StereoBuffer<float> processing = render(1.0f);
    const StereoBuffer<float> bypassed = render(0.0f);
    ASSERT_TRUE(sameBits(bypassed, input));
    ASSERT_FALSE(sameBits(processing, input));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled);
        EXPECT_TRUE(sameBits(render(c.enabled), c.processes ? processing : bypassed));
    }
}

// The unit renderings a host prints a port's value with, read from the
// bundle as the host reads them, give the text the panel's readout shows
// for that value.
TEST_F(Lv2Bundle, HostsRenderValuesAsThePanelShowsThem)
{
    Lv2Host& host = lv2Host();
    LilvNode* unitKey = lilv_new_uri(host.world, LV2_UNITS__unit);
    LilvNode* renderKey = lilv_new_uri(host.world, LV2_UNITS__render);
    auto hostText = [&](int32_t parameter, float portValue) {
        const LilvPort* port = lilv_plugin_get_port_by_index(host.plugin, host.controlPort(parameter));
        LilvNodes* units = lilv_port_get_value(host.plugin, port, unitKey);
        const LilvNode* unit = units != nullptr ? lilv_nodes_get_first(units) : nullptr;
        LilvNode* render = unit != nullptr ? lilv_world_get(host.world, unit, renderKey, nullptr) : nullptr;
        std::string text = "(no rendering)";
        if (render != nullptr) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, lilv_node_as_string(render), static_cast<double>(portValue));
            text = buffer;
        }
        lilv_node_free(render);
        lilv_nodes_free(units);
        return text;
    };
    auto panelText = [](int32_t parameter, float portValue) {
        char buffer[kReadoutBufferSize];
        formatReadout(parameter, normalizedFromPortValue(parameter, portValue), buffer, sizeof buffer);
        return std::string(buffer);
    };

    // What the panel shows where one decimal showed less.
    struct Case {
        int32_t parameter;
        float portValue;
        const char* text;
    };
    const Case cases[] = {
        { kRate, 0.05f, "0.05 Hz" },       { kRate, 0.14f, "0.14 Hz" },
        { kRate, 0.4923198f, "0.49 Hz" },  { kResonance, 1.985f, "1.99 Q" },
        { kDepth, 1.25f, "1.25 oct" },     { kBlend, 65.5f, "65.50 %" },
        { kInput, -0.75f, "-0.75 dB" },    { kCentre, 812.34f, "812.34 Hz" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << kParameterInfo[c.parameter].name << " " << c.portValue);
        EXPECT_EQ(hostText(c.parameter, c.portValue), c.text);
        EXPECT_EQ(panelText(c.parameter, c.portValue), c.text);
    }
    // Every readout across each range, as a port holds it.
    for (int32_t parameter = 0; parameter < kColumnCount; ++parameter)
        for (double normalized : { 0.0, 0.1, 0.27, 0.5, 0.62, 2.0 / 3.0, 0.8, 0.95, 1.0 }) {
            const float portValue = portValueFromNormalized(parameter, normalized);
            SCOPED_TRACE(testing::Message() << kParameterInfo[parameter].name << " " << portValue);
            EXPECT_EQ(hostText(parameter, portValue), panelText(parameter, portValue));
        }
    lilv_node_free(renderKey);
    lilv_node_free(unitKey);
}

// Controls read at each run from wherever they are connected now, changed in
// place or on a newly connected array, reach the sound at the same frame as
// the same changes made through the VST2 plug-in's setParameter.
TEST_F(Lv2Bundle, ControlsChangedBetweenRunsMatchTheVst2Plugin)
{
    struct Step {
        size_t block;
        std::vector<Change> changes;
        bool newArray;  // reconnect the controls to another array, and scribble on the old one
    };
    const Step steps[] = {
        { 30, { { kCentre, 0.0f, 80.0f } }, true },
        { 60, { { kMode, 0.0f, 0.0f }, { kBlend, 1.0f, 100.0f } }, false },
        { 90, { { kBypass, 1.0f, 0.0f } }, true },
        { 120, { { kBypass, 0.0f, 1.0f }, { kCentre, 1.0f, 8000.0f }, { kResonance, 1.0f, 6.0f } }, false },
    };
    constexpr size_t kBlockFrames = 512;
    const Settings start = { -1, kExactValues };
    const StereoBuffer<float> input = sawInput(44100.0, 2.0);

    DllInstance vst2;
    ASSERT_NE(vst2.effect, nullptr);
    vst2.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    for (const Change& change : start.changes) vst2.set(change.parameter, change.normalized);
    vst2.dispatch(effMainsChanged, 0, 1);
    vst2.dispatch(effStartProcess);
    Lv2Instance lv2(44100.0);
    ASSERT_NE(lv2.instance, nullptr);
    applyToLv2(lv2, start);
    std::vector<float> arrays[2] = { lv2.controls, lv2.controls };
    size_t connected = 0;
    lv2.connectControls(arrays[connected].data());
    lv2.activate();

    StereoBuffer<float> vst2Output(input.frames()), lv2Output(input.frames());
    for (size_t block = 0, start = 0; start < input.frames(); ++block, start += kBlockFrames) {
        for (const Step& step : steps) {
            if (step.block != block) continue;
            if (step.newArray) {
                arrays[1 - connected] = arrays[connected];
                std::fill(arrays[connected].begin(), arrays[connected].end(), 1.0f);
                connected = 1 - connected;
                lv2.connectControls(arrays[connected].data());
            }
            for (const Change& change : step.changes) {
                arrays[connected][change.parameter] = change.port;
                vst2.set(change.parameter, change.normalized);
            }
        }
        const size_t frames = std::min(kBlockFrames, input.frames() - start);
        float* in[2] = { const_cast<float*>(input.left.data()) + start, const_cast<float*>(input.right.data()) + start };
        float* vst2Out[2] = { vst2Output.left.data() + start, vst2Output.right.data() + start };
        vst2.effect->processReplacing(vst2.effect, in, vst2Out, static_cast<int32_t>(frames));
        lv2.run(in[0], in[1], lv2Output.left.data() + start, lv2Output.right.data() + start, static_cast<uint32_t>(frames));
    }
    EXPECT_TRUE(sameBits(lv2Output, vst2Output)) << "largest difference " << maxDifference(lv2Output, vst2Output);
}

// The host may hand the plug-in one buffer as both an input and an output,
// and may leave the optional ports unconnected.
TEST_F(Lv2Bundle, SharedBuffersAndUnconnectedOptionalPortsChangeNoSample)
{
    enum class Buffers { separate, inPlace, crossed };
    struct Case {
        const char* name;
        Buffers buffers;
        bool optionalPorts;  // control, notify and position connected
        bool bypassed;
    };
    const Case cases[] = {
        { "each input its output's buffer", Buffers::inPlace, true, false },
        { "each input its output's buffer, bypassed", Buffers::inPlace, true, true },
        { "left in, right out share a buffer", Buffers::crossed, true, false },
        { "left in, right out share a buffer, bypassed", Buffers::crossed, true, true },
        { "no control, notify or position port", Buffers::separate, false, false },
    };
    const StereoBuffer<float> input = sawInput(44100.0, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Settings settings = { -1, { { kBypass, 1.0f, c.bypassed ? 0.0f : 1.0f } } };
        const StereoBuffer<float> expected = renderLv2(44100.0, settings, input);

        Lv2Instance lv2(44100.0);
        ASSERT_NE(lv2.instance, nullptr);
        applyToLv2(lv2, settings);
        if (!c.optionalPorts) lv2.disconnectOptionalPorts();
        lv2.activate();
        StereoBuffer<float> buffers = input;
        StereoBuffer<float> separate(input.frames());
        const std::vector<uint32_t> blocks = irregularBlockSizes();
        for (size_t b = 0, start = 0; start < input.frames(); ++b) {
            const size_t frames = std::min<size_t>(blocks[b % blocks.size()], input.frames() - start);
            float* left = buffers.left.data() + start;
            float* right = buffers.right.data() + start;
            const auto n = static_cast<uint32_t>(frames);
            switch (c.buffers) {
            case Buffers::separate: lv2.run(left, right, separate.left.data() + start, separate.right.data() + start, n); break;
            case Buffers::inPlace: lv2.run(left, right, left, right, n); break;
            case Buffers::crossed: lv2.run(left, right, right, left, n); break;
            }
            start += frames;
        }
        // Crossed, each channel's output is in the other channel's buffer.
        if (c.buffers == Buffers::crossed) std::swap(buffers.left, buffers.right);
        const StereoBuffer<float>& output = c.buffers == Buffers::separate ? separate : buffers;
        EXPECT_TRUE(sameBits(output, expected)) << "largest difference " << maxDifference(output, expected);
    }
}

TEST_F(Lv2Bundle, NonFiniteInputIsHandledAsTheVst2PluginHandlesIt)
{
    StereoBuffer<float> input = sawInput(44100.0, 1.0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    input.left[1000] = nan;
    input.right[5000] = inf;
    input.left[9000] = input.right[9000] = -inf;
    input.left[12000] = 1e30f;
    std::fill(input.left.begin() + 20000, input.left.begin() + 20300, nan);
    struct Case {
        const char* name;
        Settings settings;
        bool sameBits;
    };
    const Case cases[] = {
        { "defaults", { -1, {} }, false },
        { "exact values", { -1, kExactValues }, true },
        { "exact values, bypassed", { -1, exactValuesWith({ { kBypass, 1.0f, 0.0f } }) }, true },
        { "preset Fall", { 4, {} }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StereoBuffer<float> vst2 = renderVst2(44100.0, c.settings, input);
        const StereoBuffer<float> lv2 = renderLv2(44100.0, c.settings, input);
        EXPECT_LE(maxDifference(lv2, vst2), kParityTolerance);
        if (c.sameBits) {
            EXPECT_TRUE(sameBits(lv2, vst2)) << "largest difference " << maxDifference(lv2, vst2);
        }
    }
}

// deactivate and activate again: the filter starts from silence, with the
// controls as they are now, as a new instance would.
TEST_F(Lv2Bundle, ReactivationStartsAfresh)
{
    const StereoBuffer<float> input = sawInput(44100.0, 1.0);
    const Settings changed = { -1, exactValuesWith({ { kCentre, 0.0f, 80.0f }, { kWaveform, 1.0f, 2.0f } }) };
    Lv2Instance lv2(44100.0);
    ASSERT_NE(lv2.instance, nullptr);
    applyToLv2(lv2, { -1, kExactValues });
    lv2.activate();
    renderLv2(lv2, input, irregularBlockSizes());
    lv2.deactivate();
    applyToLv2(lv2, changed);
    lv2.activate();
    const StereoBuffer<float> again = renderLv2(lv2, input, irregularBlockSizes());
    const StereoBuffer<float> fresh = renderLv2(44100.0, changed, input);
    EXPECT_TRUE(sameBits(again, fresh)) << "largest difference " << maxDifference(again, fresh);
}

}  // namespace
