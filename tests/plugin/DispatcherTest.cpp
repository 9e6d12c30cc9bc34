#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/support/TestInstance.h"

TEST(Creation, RefusedWithoutAWillingHost)
{
    EXPECT_EQ(createPluginInstance(nullptr), nullptr);
    EXPECT_EQ(createPluginInstance(RecordingHost::refusing), nullptr);
}

TEST(Creation, HeaderAndInitialState)
{
    TestInstance t;
    ASSERT_NE(t.effect, nullptr);
    const AEffect& e = *t.effect;
    EXPECT_EQ(static_cast<void*>(t.effect), e.object);
    EXPECT_EQ(static_cast<void*>(&t.instance()), e.object);
    EXPECT_EQ(e.magic, 0x56737450);  // 'VstP'
    EXPECT_EQ(e.uniqueID, 0x544D4B32);  // 'TMK2'
    EXPECT_EQ(e.flags, 4145);
    EXPECT_EQ(e.numPrograms, 5);
    EXPECT_EQ(e.numParams, 11);
    EXPECT_EQ(e.numInputs, 2);
    EXPECT_EQ(e.numOutputs, 2);
    EXPECT_EQ(e.version, 10000);
    EXPECT_EQ(e.ioRatio, 1.0f);
    EXPECT_EQ(e.initialDelay, 0);
    EXPECT_EQ(e.user, nullptr);
    for (char c : e.future) EXPECT_EQ(c, 0);
    for (int32_t i = 0; i < kParameterCount; ++i)
        EXPECT_EQ(e.getParameter(t.effect, i), static_cast<float>(kParameterInfo[i].defaultValue));
    EXPECT_EQ(t.instance().voice.sampleRate, 44100.0);
    EXPECT_EQ(t.instance().voice.position, 0.5);
    EXPECT_EQ(t.instance().displayPosition.load(), 0.5);
}

TEST(Creation, InstancesShareNothing)
{
    TestInstance a, b;
    a.effect->setParameter(a.effect, kBlend, 0.1f);
    a.dispatch(effSetProgram, 0, 3);
    a.instance().appearance = 2;
    EXPECT_EQ(b.stored(kBlend), 0.65);
    EXPECT_EQ(b.dispatch(effGetProgram), 0);
    EXPECT_EQ(b.instance().appearance.load(), 0);
}

TEST(Dispatcher, FixedAnswersAndUnhandledOpcodes)
{
    TestInstance t;
    struct Case { int32_t opcode; int32_t index; intptr_t value; intptr_t expected; };
    const Case cases[] = {
        { effOpen, 0, 0, 0 }, { effSetBlockSize, 0, 512, 0 }, { effEditIdle, 0, 0, 0 },
        { effProcessEvents, 0, 0, 0 }, { effVendorSpecific, 0, 0, 0 }, { effGetParameterProperties, 0, 0, 0 },
        { 78, 0, 0, 0 }, { 100, 0, 0, 0 }, { -1, 0, 0, 0 },
        { effGetPlugCategory, 0, 0, kPlugCategEffect }, { effGetVendorVersion, 0, 0, 10000 },
        { effGetVstVersion, 0, 0, 2400 }, { effGetTailSize, 0, 0, 44100 },
        { effCanBeAutomated, 0, 0, 1 }, { effCanBeAutomated, 10, 0, 1 },
        { effCanBeAutomated, 11, 0, 0 }, { effCanBeAutomated, -1, 0, 0 },
        { effBeginSetProgram, 0, 0, 1 }, { effEndSetProgram, 0, 0, 1 },
        { effSetProcessPrecision, 0, 0, 1 }, { effSetProcessPrecision, 0, 1, 1 },
        { effSetProcessPrecision, 0, 2, 0 }, { effSetProcessPrecision, 0, -1, 0 },
        { effEditGetRect, 0, 0, 0 }, { effEditOpen, 0, 0, 0 }, { effEditClose, 0, 0, 0 },
        { effGetChunk, 0, 0, 0 }, { effSetChunk, 0, 108, 0 },
        { effGetInputProperties, 0, 0, 0 }, { effGetOutputProperties, 1, 0, 0 },
        { effGetProgramName, 0, 0, 1 }, { effGetProgramNameIndexed, 4, 0, 1 },
        { effGetEffectName, 0, 0, 1 }, { effGetVendorString, 0, 0, 1 }, { effGetProductString, 0, 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "opcode=" << c.opcode << " index=" << c.index << " value=" << c.value);
        EXPECT_EQ(t.dispatch(c.opcode, c.index, c.value, nullptr), c.expected);
    }
    char query[] = "bypass";
    EXPECT_EQ(t.dispatch(effCanDo, 0, 0, query), 0);
    for (int32_t i = 0; i < kParameterCount; ++i) EXPECT_EQ(t.stored(i), kParameterInfo[i].defaultValue);
}

TEST(Dispatcher, StringsAreZeroFilledToTheirFields)
{
    TestInstance t;
    struct Case { int32_t opcode; size_t fieldBytes; const char* text; };
    const Case cases[] = {
        { effGetEffectName, 32, "Tamarok84 VST2" },
        { effGetVendorString, 64, "Tamarok84 DSP" },
        { effGetProductString, 64, "Tamarok84" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[80];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(t.dispatch(c.opcode, 0, 0, buffer), 1);
        char expected[80] = {};
        std::strcpy(expected, c.text);
        EXPECT_EQ(std::memcmp(buffer, expected, c.fieldBytes), 0);
        EXPECT_EQ(buffer[c.fieldBytes], 'x');
    }
}

TEST(Dispatcher, SampleRateLimitsAndTail)
{
    struct Case { float rate; intptr_t tail; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        { 7999.0f, 44100 }, { 768001.0f, 44100 }, { nan, 44100 }, { inf, 44100 }, { -inf, 44100 },
        { 8000.0f, 8000 }, { 768000.0f, 768000 }, { 48000.0f, 48000 }, { 44100.5f, 44100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        TestInstance t;
        EXPECT_EQ(t.dispatch(effSetSampleRate, 0, 0, nullptr, c.rate), 0);
        EXPECT_EQ(t.dispatch(effGetTailSize), c.tail);
        const bool accepted = c.tail != 44100 || c.rate == 44100.5f;
        EXPECT_EQ(t.instance().voice.sampleRate, accepted ? static_cast<double>(c.rate) : 44100.0);
    }
}

TEST(Dispatcher, ResetsLoadTargetsAndRestartTheVoice)
{
    const int32_t resets[] = { effMainsChanged, effStartProcess, effStopProcess, effSetSampleRate };
    for (int32_t opcode : resets) {
        for (intptr_t value : { 0, 1 }) {
            SCOPED_TRACE(testing::Message() << "opcode=" << opcode << " value=" << value);
            TestInstance t;
            FilterVoice& voice = t.instance().voice;
            for (int i = 0; i < 100; ++i) voice.processSample(0.5);
            t.effect->setParameter(t.effect, kCentre, 0.25f);
            t.dispatch(opcode, 0, value, nullptr, 48000.0f);
            EXPECT_EQ(voice.lfoPhase, 0.0);
            EXPECT_EQ(voice.bandState, 0.0);
            EXPECT_EQ(voice.lowState, 0.0);
            EXPECT_EQ(voice.control, 0.0);
            EXPECT_EQ(voice.smoothed[kCentre], 0.25);
            EXPECT_EQ(voice.position, 0.25);
            EXPECT_EQ(t.instance().displayPosition.load(), 0.5);  // only a processed frame moves it
        }
    }
}

TEST(Dispatcher, BypassRequestWritesTheBypassParameter)
{
    TestInstance t;
    char text[8];
    EXPECT_EQ(t.dispatch(effSetBypass, 0, 5), 1);
    EXPECT_EQ(t.effect->getParameter(t.effect, kBypass), 1.0f);
    t.dispatch(effGetParamDisplay, kBypass, 0, text);
    EXPECT_STREQ(text, "On");
    EXPECT_EQ(t.dispatch(effSetBypass, 0, 0), 1);
    EXPECT_EQ(t.effect->getParameter(t.effect, kBypass), 0.0f);
    t.dispatch(effGetParamDisplay, kBypass, 0, text);
    EXPECT_STREQ(text, "Off");
    // Some hosts say "on" with -1.
    EXPECT_EQ(t.dispatch(effSetBypass, 0, -1), 1);
    EXPECT_EQ(t.effect->getParameter(t.effect, kBypass), 1.0f);
    EXPECT_TRUE(RecordingHost::calls().empty());
}

TEST(Dispatcher, PinProperties)
{
    TestInstance t;
    for (int32_t opcode : { effGetInputProperties, effGetOutputProperties }) {
        VstPinProperties pin;
        std::memset(&pin, 0x55, sizeof pin);
        EXPECT_EQ(t.dispatch(opcode, 2, 0, &pin), 0);
        EXPECT_EQ(t.dispatch(opcode, -1, 0, &pin), 0);
        EXPECT_EQ(pin.flags, 0x55555555);  // untouched

        for (int32_t index : { 0, 1 }) {
            EXPECT_EQ(t.dispatch(opcode, index, 0, &pin), 1);
            VstPinProperties expected{};
            std::strcpy(expected.label, index == 0 ? "Left" : "Right");
            expected.flags = index == 0 ? 3 : 1;
            expected.arrangementType = 1;
            EXPECT_EQ(std::memcmp(&pin, &expected, sizeof pin), 0);
        }
    }
}

TEST(Dispatcher, EditorRectangleWithoutAnEditor)
{
    TestInstance t;
    ERect* rect = nullptr;
    EXPECT_EQ(t.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 560);
    EXPECT_EQ(rect->right, 900);
}
