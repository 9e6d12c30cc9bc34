// The generated inputs: the same every time, within their levels, fading in
// and out so the render starts and ends without a click.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tools/TestSignal.h"

TEST(TestSignal, RepeatableBoundedAndFadedAtBothEnds)
{
    struct Case { const char* name; double peakLimit; bool channelsEqual; };
    const Case cases[] = { { "noise", 0.5, false }, { "saw", 0.75, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSignalKind kind{};
        ASSERT_TRUE(testSignalFromName(c.name, kind));
        const WavAudio first = makeTestSignal(kind, 48000, 24000);
        const WavAudio second = makeTestSignal(kind, 48000, 24000);
        EXPECT_EQ(first.channels, second.channels);
        EXPECT_EQ(first.sampleRate, 48000u);
        EXPECT_EQ(first.format, SampleFormat::float32);
        ASSERT_EQ(first.channels.size(), 2u);
        ASSERT_EQ(first.frameCount(), 24000u);
        EXPECT_EQ(first.channels[0] == first.channels[1], c.channelsEqual);

        double peak = 0.0;
        for (const auto& channel : first.channels)
            for (double s : channel) peak = std::max(peak, std::abs(s));
        EXPECT_LE(peak, c.peakLimit);
        EXPECT_GT(peak, c.peakLimit * 0.5);
        for (const auto& channel : first.channels) {
            EXPECT_EQ(channel.front(), 0.0);
            EXPECT_EQ(channel.back(), 0.0);
            EXPECT_LT(std::abs(channel[10]), c.peakLimit * 0.03);  // 10 frames into a 10 ms fade
        }
    }
    TestSignalKind kind{};
    EXPECT_FALSE(testSignalFromName("pink", kind));
}
