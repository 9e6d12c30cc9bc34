#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/FilterVoice.h"

namespace {

constexpr double kPi = 3.141592653589793;

FilterVoice preparedVoice(double sampleRate, const ParameterVector& targets)
{
    FilterVoice voice;
    voice.targets = targets;
    voice.prepare(sampleRate);
    return voice;
}

ParameterVector manualFiltered(double centre)
{
    ParameterVector v = defaultParameterVector();
    v[kMode] = 0.0;
    v[kBlend] = 1.0;
    v[kCentre] = centre;
    return v;
}

// Level of a steady sine through the voice, as output RMS over input RMS,
// measured after the filter has settled.
double sineGain(FilterVoice voice, double frequencyHz, double seconds = 0.5)
{
    const double fs = voice.sampleRate;
    const int settle = static_cast<int>(0.25 * fs);
    const int measure = static_cast<int>(seconds * fs);
    double in2 = 0.0, out2 = 0.0;
    for (int i = 0; i < settle + measure; ++i) {
        const double x = 0.5 * std::sin(2.0 * kPi * frequencyHz * i / fs);
        const double y = voice.processSample(x).left;
        if (i >= settle) { in2 += x * x; out2 += y * y; }
    }
    return std::sqrt(out2 / in2);
}

double centreHz(double normalized)
{
    return 80.0 * std::pow(100.0, normalized);
}

}  // namespace

TEST(FilterVoice, FilteredPathHasUnityGainAtTheCentreAndFallsAway)
{
    for (double resonance : { 0.0, 0.27, 1.0 }) {
        for (double centre : { 0.2, 0.5, 0.8 }) {
            SCOPED_TRACE(testing::Message() << "resonance=" << resonance << " centre=" << centre);
            ParameterVector targets = manualFiltered(centre);
            targets[kResonance] = resonance;
            const FilterVoice voice = preparedVoice(48000.0, targets);
            const double f0 = centreHz(centre);
            EXPECT_NEAR(sineGain(voice, f0), 1.0, 0.01);
            EXPECT_LT(sineGain(voice, f0 * 4.0), 0.55);
            EXPECT_LT(sineGain(voice, f0 / 4.0), 0.55);
        }
    }
}

TEST(FilterVoice, HigherResonanceNarrowsTheBand)
{
    const double f0 = centreHz(0.5);
    ParameterVector wide = manualFiltered(0.5), narrow = manualFiltered(0.5);
    wide[kResonance] = 0.0;
    narrow[kResonance] = 1.0;
    const double wideGain = sineGain(preparedVoice(44100.0, wide), f0 * 2.0);
    const double narrowGain = sineGain(preparedVoice(44100.0, narrow), f0 * 2.0);
    EXPECT_LT(narrowGain, wideGain * 0.5);
}

TEST(FilterVoice, BlendZeroIsTheGainedDrySignal)
{
    ParameterVector targets = defaultParameterVector();
    targets[kBlend] = 0.0;
    targets[kInput] = 1.0;   // +12 dB
    targets[kOutput] = 0.0;  // -24 dB
    FilterVoice voice = preparedVoice(44100.0, targets);
    const double gain = std::pow(10.0, 12.0 / 20.0) * std::pow(10.0, -24.0 / 20.0);
    for (int i = 0; i < 1000; ++i) {
        const double x = std::sin(i * 0.01);
        EXPECT_NEAR(voice.processSample(x).left, x * gain, 1e-12);
    }
}

TEST(FilterVoice, DefaultsGiveUnityGainsAndTheDocumentedSettings)
{
    FilterVoice voice = preparedVoice(44100.0, defaultParameterVector());
    EXPECT_NEAR(voice.smoothingCoeff, 1.0 - std::exp(-1.0 / 220.5), 1e-18);
    EXPECT_EQ(voice.position, 0.5);

    // The first sample after a reset: triangle at phase 0 gives lfo -1, and
    // the control glide takes one 3 ms step toward it.
    voice.processSample(0.0);
    const double m = std::exp(-1.0 / (0.003 * 44100.0));
    EXPECT_DOUBLE_EQ(voice.control, -(1.0 - m));
    EXPECT_DOUBLE_EQ(voice.lfoPhase, 0.05 * std::pow(40.0, 0.62) / 44100.0);
}

TEST(FilterVoice, LfoPeriodFollowsRateRangeAndShape)
{
    struct Case { double rate; double range; double waveform; double cyclesPerSecond; };
    const Case cases[] = {
        { 0.62, 0.0, 0.0, 0.05 * std::pow(40.0, 0.62) },
        { 0.62, 0.0, 0.5, 2.0 * 0.05 * std::pow(40.0, 0.62) },  // saws run at twice the set rate
        { 0.0, 1.0, 0.0, 0.5 },
        { 1.0, 1.0, 1.0, 40.0 },  // the fastest the LFO can run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate=" << c.rate << " range=" << c.range << " waveform=" << c.waveform);
        ParameterVector targets = defaultParameterVector();
        targets[kRate] = c.rate;
        targets[kRange] = c.range;
        targets[kWaveform] = c.waveform;
        FilterVoice voice = preparedVoice(48000.0, targets);
        // Count phase wraps over ten seconds.
        int wraps = 0;
        double last = voice.lfoPhase;
        for (int i = 0; i < 480000; ++i) {
            voice.processSample(0.0);
            if (voice.lfoPhase < last) ++wraps;
            last = voice.lfoPhase;
        }
        EXPECT_NEAR(wraps, c.cyclesPerSecond * 10.0, 1.0);
    }
}

TEST(FilterVoice, LfoShapesSweepTheCutoff)
{
    // With a tiny control glide lag, the position traces the LFO shape: the
    // rising saw climbs slowly and falls at once, the falling saw the reverse,
    // the triangle climbs and falls alike.
    struct Case { double waveform; double expectedRiseShare; };
    const Case cases[] = { { 0.0, 0.5 }, { 0.5, 1.0 }, { 1.0, 0.0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waveform);
        ParameterVector targets = defaultParameterVector();
        targets[kWaveform] = c.waveform;
        targets[kRate] = 0.5;
        FilterVoice voice = preparedVoice(44100.0, targets);
        int rising = 0, falling = 0;
        double last = voice.position;
        for (int i = 0; i < 441000; ++i) {
            voice.processSample(0.0);
            if (voice.position > last) ++rising;
            if (voice.position < last) ++falling;
            last = voice.position;
        }
        EXPECT_NEAR(static_cast<double>(rising) / (rising + falling), c.expectedRiseShare, 0.05);
    }
}

TEST(FilterVoice, ParameterGlideHasA5msTimeConstant)
{
    FilterVoice voice = preparedVoice(48000.0, defaultParameterVector());
    voice.targets[kBlend] = 1.0;
    for (int i = 0; i < 240; ++i) voice.processSample(0.0);  // 5 ms
    const double share = (voice.smoothed[kBlend] - 0.65) / 0.35;
    EXPECT_NEAR(share, 1.0 - std::exp(-1.0), 1e-3);
}

TEST(FilterVoice, ManualModeSettlesAtTheCentre)
{
    ParameterVector targets = manualFiltered(0.3);
    targets[kDepth] = 1.0;
    FilterVoice voice = preparedVoice(44100.0, targets);
    for (int i = 0; i < 44100; ++i) voice.processSample(0.1);
    EXPECT_NEAR(voice.control, 0.0, 1e-12);
    EXPECT_NEAR(voice.position, 0.3, 1e-9);
}

TEST(FilterVoice, CutoffLimits)
{
    // A slow saw at full depth parks the sweep beyond a limit for seconds:
    // the falling saw starts at +1, the rising one at -1. A sine at the limit
    // then passes at unity gain.
    struct Case { double sampleRate; double centre; double waveform; double limitHz; double position; };
    const Case cases[] = {
        { 44100.0, 1.0, 1.0, 16000.0, 1.0 },
        { 96000.0, 1.0, 1.0, 16000.0, 1.0 },
        { 32000.0, 1.0, 1.0, 12800.0, 1.0 },
        { 8000.0, 1.0, 1.0, 3200.0, std::log(3200.0 / 80.0) / std::log(100.0) },
        { 44100.0, 0.0, 0.5, 30.0, 0.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fs=" << c.sampleRate << " centre=" << c.centre);
        ParameterVector targets = defaultParameterVector();
        targets[kCentre] = c.centre;
        targets[kDepth] = 1.0;
        targets[kRate] = 0.0;
        targets[kWaveform] = c.waveform;
        targets[kBlend] = 1.0;
        FilterVoice voice = preparedVoice(c.sampleRate, targets);
        for (int i = 0; i < static_cast<int>(0.05 * c.sampleRate); ++i) voice.processSample(0.0);
        EXPECT_NEAR(voice.position, c.position, 1e-12);
        EXPECT_NEAR(sineGain(voice, c.limitHz, 0.3), 1.0, 0.02);
    }
}

TEST(FilterVoice, NonFiniteAndHugeInputs)
{
    ParameterVector targets = defaultParameterVector();
    targets[kBlend] = 0.0;
    FilterVoice voice = preparedVoice(44100.0, targets);
    EXPECT_EQ(voice.processSample(std::numeric_limits<double>::quiet_NaN()).left, 0.0);
    EXPECT_EQ(voice.processSample(std::numeric_limits<double>::infinity()).left, 0.0);
    EXPECT_EQ(voice.processSample(1000.0).left, 32.0);
    EXPECT_EQ(voice.processSample(-1e30).left, -32.0);

    // A NaN in the middle of a ringing filter is filtered as silence.
    FilterVoice ringing = preparedVoice(44100.0, manualFiltered(0.5));
    for (int i = 0; i < 100; ++i) ringing.processSample(i == 0 ? 1.0 : 0.0);
    const StereoSample out = ringing.processSample(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isfinite(out.left));
    EXPECT_NE(out.left, 0.0);
    EXPECT_EQ(out.left, out.right);
}

TEST(FilterVoice, GuardClearsTheFilterAfterANonFiniteResult)
{
    FilterVoice voice = preparedVoice(44100.0, manualFiltered(0.5));
    for (int i = 0; i < 10; ++i) voice.processSample(0.5);
    const double phase = voice.lfoPhase;
    voice.targets[kBlend] = std::numeric_limits<double>::infinity();
    voice.smoothed[kBlend] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(voice.processSample(0.5).left, 0.0);
    EXPECT_EQ(voice.bandState, 0.0);
    EXPECT_EQ(voice.lowState, 0.0);
    EXPECT_NE(voice.lfoPhase, phase);  // the rest of the sample's state stands

    // From cleared states the next sample is ordinary again.
    voice.targets[kBlend] = 1.0;
    voice.smoothed[kBlend] = 1.0;
    FilterVoice fresh = voice;
    EXPECT_EQ(voice.processSample(0.5).left, fresh.processSample(0.5).left);
    EXPECT_TRUE(std::isfinite(voice.processSample(0.5).left));
}

TEST(FilterVoice, ResetEqualsAFreshVoice)
{
    FilterVoice used = preparedVoice(48000.0, defaultParameterVector());
    for (int i = 0; i < 5000; ++i) used.processSample(std::sin(i * 0.1));
    used.reset();
    FilterVoice fresh = preparedVoice(48000.0, defaultParameterVector());
    for (int i = 0; i < 2000; ++i) {
        const double x = std::sin(i * 0.37);
        ASSERT_EQ(used.processSample(x).left, fresh.processSample(x).left) << "sample " << i;
    }
}

TEST(FilterVoice, OutOfRangeParametersActAsTheirLimits)
{
    ParameterVector targets = manualFiltered(0.5);
    targets[kResonance] = 0.0;
    FilterVoice lowQ = preparedVoice(44100.0, targets);
    targets[kResonance] = std::numeric_limits<double>::infinity();  // acts as 0: the lowest Q
    FilterVoice infiniteQ = preparedVoice(44100.0, targets);
    for (int i = 0; i < 1000; ++i) {
        const double x = std::sin(i * 0.05);
        ASSERT_EQ(lowQ.processSample(x).left, infiniteQ.processSample(x).left);
    }
    EXPECT_EQ(preparedVoice(1000.0, targets).sampleRate, 44100.0);
    EXPECT_EQ(preparedVoice(std::numeric_limits<double>::quiet_NaN(), targets).sampleRate, 44100.0);
}
