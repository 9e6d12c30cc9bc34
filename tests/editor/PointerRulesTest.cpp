/*
 * Checks the arithmetic behind the mouse handling as plain functions, with no window or plug-in
 * involved. One group unpacks message words into coordinates and wheel deltas; the other turns a
 * drag, a wheel turn or a press into a new parameter value. Values are normalized, with 0.0 and
 * 1.0 as the ends of the range. Results that must come out exactly are compared with EXPECT_EQ,
 * sums of fractions with a very small tolerance.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "editor/PointerRules.h"

// The fine step wins over the look: with fine set, look 2 gives 0.0005 like the others instead of
// 1/86.
TEST(PointerRules, DragStepDependsOnAppearanceAndShift)
{
    struct Case { int32_t appearance; bool fine; double expected; };
    const Case cases[] = {
        { 0, false, 0.006 },       { 1, false, 0.006 },       { 2, false, 1.0 / 86.0 },
        { 0, true, 0.0005 },       { 1, true, 0.0005 },       { 2, true, 0.0005 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "appearance=" << c.appearance << " fine=" << c.fine);
        EXPECT_EQ(dragStepPerPixel(c.appearance, c.fine), c.expected);
    }
}

// The new value is old + (lastY - y) * step, held between 0 and 1; y grows downwards, so moving up
// raises it. From 300 to 250 at 0.006 this gives 0.65 + 50 * 0.006 = 0.95.
TEST(PointerRules, DragMovesFromTheLastPositionAndClamps)
{
    struct Case { double old; int32_t lastY, y; double step; double expected; };
    const Case cases[] = {
        { 0.65, 300, 250, 0.006, 0.95 },           // Blend up 50 pixels
        { 0.95, 250, 230, 0.006, 1.0 },            // on up: held at the top
        { 1.0, 230, 231, 0.006, 0.994 },           // the first pixel back moves again
        { 0.5, 300, 200, 0.0005, 0.55 },           // 100 fine pixels
        { 0.25, 300, 257, 1.0 / 86.0, 0.75 },      // 43 fader pixels: half the range
        { 0.3, 300, 300, 0.006, 0.3 },             // sideways only: unchanged
        { 0.3, 300, -32768, 0.006, 1.0 },          // captured far above the window
        { 0.3, -100, 32767, 0.006, 0.0 },          // and far below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "old=" << c.old << " from " << c.lastY << " to " << c.y);
        EXPECT_NEAR(draggedValue(c.old, c.lastY, c.y, c.step), c.expected, 1e-12);
    }
}

// The result may leave the range, as 1.0 + 0.025 = 1.025 shows, so a caller has to clamp it before
// storing.
TEST(PointerRules, WheelScalesAnyDeltaInRealArithmetic)
{
    struct Case { double current; int32_t delta; double expected; };
    const Case cases[] = {
        { 0.62, 120, 0.645 },
        { 0.62, -240, 0.57 },
        { 0.62, 30, 0.62 + 0.00625 },              // a quarter notch from a fine wheel
        { 0.62, 1, 0.62 + 0.025 / 120.0 },         // integer division would give nothing
        { 0.62, -7, 0.62 - 7 * 0.025 / 120.0 },
        { 1.0, 120, 1.025 },                       // clamped by the single edit, not here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "current=" << c.current << " delta=" << c.delta);
        EXPECT_NEAR(wheeledValue(c.current, c.delta), c.expected, 1e-15);
    }
}

// steps counts the intervals and not the positions: 2 means the three values 0.0, 0.5 and 1.0, and
// after 1.0 comes 0.0.
TEST(PointerRules, SelectorsStepAndWrap)
{
    struct Case { int32_t steps; double current; double expected; };
    const Case cases[] = {
        { 1, 0.0, 1.0 }, { 1, 1.0, 0.0 },
        { 2, 0.0, 0.5 }, { 2, 0.5, 1.0 }, { 2, 1.0, 0.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "steps=" << c.steps << " current=" << c.current);
        EXPECT_EQ(nextSelectorValue(c.current, c.steps), c.expected);
    }
}

// Exactly 0.5 counts as bypassed and therefore toggles to 0.0.
TEST(PointerRules, BypassTogglesAroundOneHalf)
{
    EXPECT_EQ(toggledBypassValue(0.0), 1.0);
    EXPECT_EQ(toggledBypassValue(0.4999), 1.0);
    EXPECT_EQ(toggledBypassValue(0.5), 0.0);
    EXPECT_EQ(toggledBypassValue(1.0), 0.0);
}

// The low 16 bits are x and the next 16 are y, each with its own sign: 0xFFFBFFFD splits into
// 0xFFFD = -3 and 0xFFFB = -5. Negative values occur when a captured pointer is left of or above
// the window; read as unsigned, -5 would become 65531, far below it.
TEST(PointerRules, PackedPointsAreSigned16BitHalves)
{
    struct Case { intptr_t packed; int32_t x, y; };
    const Case cases[] = {
        { 0x00140010, 16, 20 },
        { 0x0000FFFF, -1, 0 },
        { static_cast<intptr_t>(0xFFFBFFFDu), -3, -5 },
        { static_cast<intptr_t>(0x80007FFFu), 32767, -32768 },
        { static_cast<intptr_t>(0x12345678u) | (static_cast<intptr_t>(1) << 40), 0x5678, 0x1234 },  // high bits ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "packed=" << c.packed);
        const PackedPoint p = unpackPoint(c.packed);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

// The low half carries key flags and must not leak into the delta: 0xFF880004 has 0xFF88 = -120
// above and 4 below.
TEST(PointerRules, WheelDeltaIsTheSignedHighHalf)
{
    struct Case { uintptr_t packed; int32_t delta; };
    const Case cases[] = {
        { 0x00780000u, 120 },
        { 0xFF880004u, -120 },   // with MK_SHIFT in the low half
        { 0xFF100000u, -240 },
        { 0x001E0000u, 30 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "packed=" << c.packed);
        EXPECT_EQ(unpackWheelDelta(c.packed), c.delta);
    }
}
