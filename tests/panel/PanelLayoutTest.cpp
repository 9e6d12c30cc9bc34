#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "panel/PanelLayout.h"
#include "panel/WidgetGeometry.h"
#include "plugin/Parameters.h"
#include "plugin/Programs.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string readoutOf(int32_t column, double value)
{
    char text[kReadoutBufferSize];
    formatReadout(column, value, text, sizeof text);
    return text;
}

}  // namespace

TEST(LitPreset, LastMatchingProgramWithinTolerance)
{
    struct Case { const char* what; int32_t program; int32_t index; double offset; int32_t expected; };
    const Case cases[] = {
        { "defaults", 0, kRate, 0.0, 0 },
        { "program 1", 1, kRate, 0.0, 1 },
        { "program 2", 2, kRate, 0.0, 2 },
        { "program 3", 3, kRate, 0.0, 3 },
        { "program 4", 4, kRate, 0.0, 4 },
        { "bypass off by exactly 1e-5", 2, kBypass, 1e-5, 2 },
        { "centre off by 0.9e-5", 2, kCentre, -0.9e-5, 2 },
        { "bypass off by 1.1e-5", 2, kBypass, 1.1e-5, -1 },
        { "depth moved", 2, kDepth, 0.01, -1 },
        { "range switched", 2, kRange, -1.0, -1 },
        { "bypass on", 0, kBypass, 1.0, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParameterVector values = kFactoryPrograms[c.program];
        values[c.index] += c.offset;
        EXPECT_EQ(findLitPreset(values.data()), c.expected);
    }
    ParameterVector values = kFactoryPrograms[0];
    values[kRate] = kNaN;
    EXPECT_EQ(findLitPreset(values.data()), -1);
    EXPECT_EQ(findLitPreset(defaultParameterVector().data()), 0);
}

TEST(SelectorLabels, FollowTheSwitchValues)
{
    struct Case { double mode, waveform, range; const char* modeLabel; const char* waveLabel; const char* rangeLabel; };
    const Case cases[] = {
        { 0.0, 0.0, 0.0, "MANUAL", "TRIANGLE", "x1" },
        { 1.0, 0.5, 1.0, "LFO", "SAW UP", "x10" },
        { 0.5, 1.0, 0.5, "LFO", "SAW DOWN", "x10" },        // halves round up
        { 0.49, 0.25, 0.49, "MANUAL", "SAW UP", "x1" },
        { 0.0, 0.2499, 0.0, "MANUAL", "TRIANGLE", "x1" },
        { 0.0, 0.75, 0.0, "MANUAL", "SAW DOWN", "x1" },
        { kNaN, 7.0, 0.0, "MANUAL", "SAW DOWN", "x1" },     // never stored, still in the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode=" << c.mode << " waveform=" << c.waveform << " range=" << c.range);
        ParameterVector values = defaultParameterVector();
        values[kMode] = c.mode;
        values[kWaveform] = c.waveform;
        values[kRange] = c.range;
        EXPECT_STREQ(controlModeLabel(values.data()), c.modeLabel);
        EXPECT_STREQ(waveformLabel(values.data()), c.waveLabel);
        EXPECT_STREQ(rateRangeLabel(values.data()), c.rangeLabel);
    }
}

TEST(ProcessingFlag, BypassBelowOneHalfProcesses)
{
    ParameterVector values = defaultParameterVector();
    EXPECT_TRUE(isProcessing(values.data()));
    values[kBypass] = 1.0;
    EXPECT_FALSE(isProcessing(values.data()));
}

TEST(Readout, PlainValueWithTwoDecimalsAndUnit)
{
    struct Case { int32_t column; double value; const char* expected; };
    const Case cases[] = {
        { kRate, 0.62, "0.49 Hz" },      // the defaults
        { kCentre, 0.5, "800.00 Hz" },
        { kDepth, 0.4, "1.20 oct" },
        { kBlend, 0.65, "65.00 %" },
        { kResonance, 0.27, "1.99 Q" },
        { kInput, 0.6666666666666666, "0.00 dB" },
        { kOutput, 0.8, "0.00 dB" },
        { kRate, 0.0, "0.05 Hz" }, { kRate, 1.0, "2.00 Hz" },
        { kCentre, 0.0, "80.00 Hz" }, { kCentre, 1.0, "8000.00 Hz" },
        { kInput, 0.0, "-24.00 dB" }, { kOutput, 0.0, "-24.00 dB" }, { kOutput, 1.0, "6.00 dB" },
        { kBlend, 1.0, "100.00 %" }, { kResonance, 1.0, "6.00 Q" },
        { kCentre, kNaN, "80.00 Hz" }, { kCentre, -2.0, "80.00 Hz" }, { kCentre, 3.0, "8000.00 Hz" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column=" << c.column << " value=" << c.value);
        EXPECT_EQ(readoutOf(c.column, c.value), c.expected);
    }
}

TEST(MeterAngle, SpansMinus62ToPlus62AndStopsAtTheEnds)
{
    struct Case { double position, degrees; };
    const Case cases[] = {
        { 0.0, -62.0 }, { 0.5, 0.0 }, { 1.0, 62.0 }, { 0.25, -31.0 },
        { -3.0, -62.0 }, { 7.0, 62.0 }, { kNaN, -62.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position=" << c.position);
        EXPECT_DOUBLE_EQ(meterAngleDegrees(c.position), c.degrees);
    }
}

TEST(DialPoint, AnglesRunClockwiseFromStraightUp)
{
    struct Case { double degrees, radius, x, y; };
    const Case cases[] = {
        { 0.0, 44.0, 625.0, 411.0 },                 // meter needle at position 0.5
        { 90.0, 10.0, 635.0, 455.0 },
        { -90.0, 10.0, 615.0, 455.0 },
        { 180.0, 10.0, 625.0, 465.0 },
        { -135.0, 12.0, 625.0 - 8.485281, 455.0 + 8.485281 },
        { -135.0, 25.0, 625.0 - 17.677670, 455.0 + 17.677670 },
        { 62.0, 44.0, 625.0 + 38.849694, 455.0 - 20.656749 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "degrees=" << c.degrees << " radius=" << c.radius);
        const PanelPoint p = dialPoint(625.0, 455.0, c.degrees, c.radius);
        EXPECT_NEAR(p.x, c.x, 1e-6);
        EXPECT_NEAR(p.y, c.y, 1e-6);
    }
}

TEST(KnobPointer, TurnsFromLowerLeftOverTheTopToLowerRight)
{
    EXPECT_DOUBLE_EQ(knobPointerAngle(0.0), -135.0);
    EXPECT_DOUBLE_EQ(knobPointerAngle(0.5), 0.0);
    EXPECT_DOUBLE_EQ(knobPointerAngle(1.0), 135.0);
}

TEST(TextRect, EdgesTruncateTowardsZero)
{
    struct Case { float x, y, width, height; TextRect expected; };
    const Case cases[] = {
        { 40.7f, 195.0f, 104.0f, 21.0f, { 40, 195, 144, 216 } },
        { 58.0f, 25.0f, 320.0f, 43.0f, { 58, 25, 378, 68 } },
        { 99.9f, 0.5f, 0.2f, 0.4f, { 99, 0, 100, 0 } },
        { -0.5f, -1.5f, 1.0f, 1.0f, { 0, -1, 0, 0 } },
        // 16777216 + 1 is not a single-precision number: the sum stays 16777216.
        { 16777216.0f, 0.0f, 1.0f, 10.0f, { 16777216, 0, 16777216, 10 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x=" << c.x << " y=" << c.y << " width=" << c.width);
        const TextRect r = textRect(c.x, c.y, c.width, c.height);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST(FaderHandle, EightySixPixelsOfTravel)
{
    struct Case { double value; float height; };
    const Case cases[] = { { 1.0, 240.0f }, { 0.5, 283.0f }, { 0.0, 326.0f }, { 1.0 / 86.0, 325.0f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value=" << c.value);
        EXPECT_FLOAT_EQ(faderHandleHeight(240.0f, c.value), c.height);
        EXPECT_FLOAT_EQ(faderHandleBottom(240.0f, c.value), c.height + 19.0f);
    }
}

TEST(KnurlColour, LitFromTheUpperLeftAndWarmerInVintage)
{
    struct Case { int32_t k; int32_t appearance; uint32_t expected; };
    const Case cases[] = {
        { 0, kAppearanceOriginal, 0xFF444B4D },   // L = 68 straight up
        { 0, kAppearanceVintage, 0xFF4E4A41 },
        { 0, kAppearanceSilver, 0xFF444B4D },
        { 19, kAppearanceOriginal, 0xFF141B1D },  // darkest, lower right: L = 20
        { 43, kAppearanceOriginal, 0xFF495052 },  // brightest, 37.5 degrees left of up: L = 73
        { 24, kAppearanceOriginal, 0xFF192022 },  // straight down: L = 25
        { 24, kAppearanceVintage, 0xFF231F16 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "k=" << c.k << " appearance=" << c.appearance);
        EXPECT_EQ(knurlColour(c.k, c.appearance), c.expected);
    }
}

// Column k shows parameter k: a caption swapped with another column's would
// put a knob under the wrong name.
TEST(LabelTables, CaptionsStandOverTheirParameters)
{
    struct Column { const char* caption; const char* subCaption; };
    const Column columns[] = {
        { "RATE", "P7 / BASE Hz" },       { "CENTRE", "P5 + P11 / VCF" }, { "DEPTH", "P9 / SWEEP" },
        { "BLEND", "P2 / DRY-WET" },      { "RESONANCE", "DIGITAL Q *" }, { "INPUT", "P1 / LEVEL" },
        { "OUTPUT", "P3 / GAIN" },
    };
    ASSERT_EQ(kColumnCount, 7);
    for (int32_t k = 0; k < kColumnCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_STREQ(kColumnLabels[k].caption, columns[k].caption);
        EXPECT_STREQ(kColumnLabels[k].subCaption, columns[k].subCaption);
    }
}

TEST(LabelTables, TextsAsPrinted)
{
    EXPECT_STREQ(kPresetLabels[2], "03  FAST");
    EXPECT_STREQ(kColumnLabels[1].subCaption, "P5 + P11 / VCF");
    EXPECT_STREQ(kColumnLabels[4].subCaption, "DIGITAL Q *");
    EXPECT_EQ(columnLeft(6), 736.0f);
}
