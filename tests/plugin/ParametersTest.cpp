#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "plugin/Parameters.h"
#include "tests/support/TestInstance.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string displayOf(const TestInstance& t, int32_t index)
{
    char text[16];
    std::memset(text, 'x', sizeof text);
    t.dispatch(effGetParamDisplay, index, 0, text);
    EXPECT_EQ(text[7], '\0');
    return text;
}

}  // namespace

TEST(ClampUnit, NonFiniteAndNegativeGiveZero)
{
    struct Case { double x; double expected; };
    const Case cases[] = {
        { kNaN, 0.0 }, { kInf, 0.0 }, { -kInf, 0.0 }, { -0.2, 0.0 },
        { 1.7, 1.0 }, { 0.3, 0.3 }, { 1.0, 1.0 }, { 0.0, 0.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x=" << c.x);
        EXPECT_EQ(clampUnit(c.x), c.expected);
    }
    EXPECT_TRUE(std::signbit(clampUnit(-0.0)));  // negative zero passes through
}

TEST(QuantizeToSteps, SwitchesSnapHalfwayAwayFromZero)
{
    struct Case { int32_t steps; double value; double expected; };
    const Case cases[] = {
        { 0, 0.123, 0.123 },
        { 1, 0.4999, 0.0 }, { 1, 0.5, 1.0 },
        { 2, 0.2499, 0.0 }, { 2, 0.25, 0.5 },
        { 2, 0.7499, 0.5 }, { 2, 0.75, 1.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "steps=" << c.steps << " value=" << c.value);
        EXPECT_EQ(quantizeToSteps(c.value, c.steps), c.expected);
    }
}

TEST(SetParameter, ClampsQuantizesAndIgnoresBadIndices)
{
    TestInstance t;
    struct Case { int32_t index; float value; double expected; };
    const Case cases[] = {
        { kBlend, std::numeric_limits<float>::quiet_NaN(), 0.0 },
        { kBlend, std::numeric_limits<float>::infinity(), 0.0 },
        { kBlend, -std::numeric_limits<float>::infinity(), 0.0 },
        { kBlend, 1.7f, 1.0 },
        { kBlend, -0.2f, 0.0 },
        { kBypass, 0.5f, 1.0 }, { kBypass, 0.49f, 0.0 },
        { kWaveform, 0.2f, 0.0 }, { kWaveform, 0.25f, 0.5 }, { kWaveform, 0.6f, 0.5 }, { kWaveform, 0.75f, 1.0 },
        { kResonance, 0.27f, static_cast<double>(0.27f) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index=" << c.index << " value=" << c.value);
        t.effect->setParameter(t.effect, c.index, c.value);
        EXPECT_EQ(t.stored(c.index), c.expected);
        EXPECT_EQ(t.effect->getParameter(t.effect, c.index), static_cast<float>(c.expected));
    }

    const ParameterVector before = [&] { ParameterVector v; for (int i = 0; i < kParameterCount; ++i) v[i] = t.stored(i); return v; }();
    t.effect->setParameter(t.effect, 11, 0.3f);
    t.effect->setParameter(t.effect, -1, 0.3f);
    for (int i = 0; i < kParameterCount; ++i) EXPECT_EQ(t.stored(i), before[i]);
    EXPECT_EQ(t.effect->getParameter(t.effect, 11), 0.0f);
    EXPECT_EQ(t.effect->getParameter(t.effect, -1), 0.0f);
}

TEST(ParameterDisplay, DefaultsAndEnds)
{
    TestInstance t;
    const char* defaults[] = { "0.5", "800.0", "1.2", "65.0", "2.0", "0.0", "0.0", "Off", "0.0", "1.0", "0.0" };
    for (int32_t i = 0; i < kParameterCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(displayOf(t, i), defaults[i]);
    }
    struct Case { int32_t index; float value; const char* text; };
    const Case cases[] = {
        { kRate, 0.0f, "0.1" }, { kRate, 1.0f, "2.0" }, { kCentre, 0.0f, "80.0" }, { kCentre, 1.0f, "8000.0" },
        { kInput, 0.0f, "-24.0" }, { kBypass, 1.0f, "On" }, { kWaveform, 1.0f, "2.0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index=" << c.index << " value=" << c.value);
        t.effect->setParameter(t.effect, c.index, c.value);
        EXPECT_EQ(displayOf(t, c.index), c.text);
    }
    EXPECT_EQ(t.dispatch(effGetParamDisplay, 0, 0, nullptr), 0);
}

TEST(ParameterNames, CutToSevenCharactersAndZeroFilled)
{
    TestInstance t;
    struct Case { int32_t opcode; int32_t index; const char bytes[8]; };
    const Case cases[] = {
        { effGetParamName, kResonance, { 'R', 'e', 's', 'o', 'n', 'a', 'n', 0 } },
        { effGetParamName, kWaveform, { 'W', 'a', 'v', 'e', 'f', 'o', 'r', 0 } },
        { effGetParamName, kRate, { 'R', 'a', 't', 'e', 0, 0, 0, 0 } },
        { effGetParamLabel, kCentre, { 'H', 'z', 0, 0, 0, 0, 0, 0 } },
        { effGetParamLabel, kBypass, { 0, 0, 0, 0, 0, 0, 0, 0 } },
        { effGetParamLabel, kRange, { 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "opcode=" << c.opcode << " index=" << c.index);
        char buffer[12];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(t.dispatch(c.opcode, c.index, 0, buffer), 0);
        EXPECT_EQ(std::memcmp(buffer, c.bytes, 8), 0);
        EXPECT_EQ(buffer[8], 'x');  // nothing past the host's 8 bytes
    }

    // No parameter there: 0, and the buffer untouched.
    for (const int32_t opcode : { effGetParamName, effGetParamLabel }) {
        for (const int32_t index : { 11, -1, INT32_MIN }) {
            SCOPED_TRACE(testing::Message() << "opcode=" << opcode << " index=" << index);
            char buffer[12];
            std::memset(buffer, 'x', sizeof buffer);
            EXPECT_EQ(t.dispatch(opcode, index, 0, buffer), 0);
            EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'x'));
        }
    }
}

TEST(String2Parameter, ReadsPlainValuesLikeStrtod)
{
    struct Case { int32_t index; const char* text; intptr_t result; double expected; };
    const Case cases[] = {
        { kCentre, "440 Hz", 1, std::log(5.5) / std::log(100.0) },
        { kCentre, "  20", 1, 0.0 },
        { kRate, "5", 1, 1.0 },
        { kBypass, "On", 0, 0.0 },
        { kBypass, "0.5", 1, 1.0 },
        { kBlend, "1e999", 0, 0.65 },
        { kBlend, "50 %", 1, 0.5 },
        { kWaveform, "1", 1, 0.5 },
        { kInput, "-24", 1, 0.0 },
        // Inside the ranges of the linear parameters that do not start at 0:
        // (x - minimum) / (maximum - minimum), worked out by hand.
        { kInput, "0", 1, 24.0 / 36.0 },         // -24 to +12 dB
        { kInput, "-6 dB", 1, 0.5 },
        { kOutput, "0", 1, 0.8 },                // -24 to +6 dB
        { kOutput, "-9", 1, 0.5 },
        { kResonance, "3.25", 1, 0.5 },          // Q 0.5 to 6
        { kResonance, "1.6", 1, 0.2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index=" << c.index << " text=" << c.text);
        TestInstance t;
        char text[32];
        std::strcpy(text, c.text);
        EXPECT_EQ(t.dispatch(effString2Parameter, c.index, 0, text), c.result);
        EXPECT_NEAR(t.stored(c.index), c.expected, 1e-12);
    }
    TestInstance t;
    char text[] = "0.5";
    EXPECT_EQ(t.dispatch(effString2Parameter, 11, 0, text), 0);
    EXPECT_EQ(t.dispatch(effString2Parameter, -1, 0, text), 0);
    EXPECT_EQ(t.dispatch(effString2Parameter, kBlend, 0, nullptr), 0);
}
