/*
 * Pins the editor's hit testing to exact pixels: hitTest is asked about points on both sides of
 * control edges, and the kind and target it returns are compared with the expected ones. Most
 * points sit in tables that go through expectHits, while the strips between knobs are swept pixel
 * by pixel. A point on no control must give ControlKind::None together with target -1.
 */
#include <gtest/gtest.h>

#include "editor/HitRegions.h"

namespace {

// For knobs, selectors and the bypass switch the target is a parameter index; for the appearance
// and preset rows it is the segment number, counted from 0.
struct HitCase {
    int32_t x, y;
    ControlKind kind;
    int32_t target;
};

// EXPECT checks do not stop the loop, so one run reports every wrong point of a table, each with
// its coordinates from the trace.
void expectHits(const HitCase* begin, const HitCase* end)
{
    for (const HitCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(testing::Message() << "x=" << c->x << " y=" << c->y);
        const ControlHit hit = hitTest(c->x, c->y);
        EXPECT_EQ(hit.kind, c->kind);
        EXPECT_EQ(hit.target, c->target);
    }
}

constexpr ControlKind kNone = ControlKind::None;
constexpr ControlKind kKnob = ControlKind::Knob;

}  // namespace

// Knob i covers x from 40 + 116 * i to 143 + 116 * i and y from 203 to 369, both ends included;
// for kOutput, where i is 6, x runs from 736 to 839.
TEST(HitRegions, KnobSpansEndAtTheirEdges)
{
    const HitCase cases[] = {
        { 39, 250, kNone, -1 },   { 40, 250, kKnob, kRate },    { 143, 250, kKnob, kRate },
        { 144, 250, kNone, -1 },  { 155, 250, kNone, -1 },      { 156, 250, kKnob, kCentre },
        { 259, 250, kKnob, kCentre }, { 272, 250, kKnob, kDepth }, { 491, 250, kKnob, kBlend },
        { 504, 250, kKnob, kResonance }, { 723, 250, kKnob, kInput }, { 736, 250, kKnob, kOutput },
        { 839, 250, kKnob, kOutput }, { 840, 250, kNone, -1 },
        { 100, 202, kNone, -1 },  { 100, 203, kKnob, kRate },   { 100, 369, kKnob, kRate },
        { 100, 370, kNone, -1 },  { 800, 203, kKnob, kOutput }, { 800, 369, kKnob, kOutput },
    };
    expectHits(std::begin(cases), std::end(cases));
}

TEST(HitRegions, StripsBetweenKnobsBelongToNoKnob)
{
    for (int32_t i = 0; i < 6; ++i) {
        // Knobs repeat every 116 pixels and are 104 wide, which leaves a strip of 12; the last
        // one, i = 5, runs from 724 to 735.
        for (int32_t x = 144 + 116 * i; x <= 155 + 116 * i; ++x) {
            SCOPED_TRACE(testing::Message() << "x=" << x);
            EXPECT_EQ(hitTest(x, 203).kind, kNone);
            EXPECT_EQ(hitTest(x, 369).kind, kNone);
        }
        SCOPED_TRACE(testing::Message() << "strip after knob " << i);
        EXPECT_EQ(hitTest(143 + 116 * i, 300).target, i);
        EXPECT_EQ(hitTest(156 + 116 * i, 300).target, i + 1);
    }
}

// Segment n starts at 600 + 88 * n, so 687 is the last pixel of segment 0 and 688 the first of
// segment 1.
TEST(HitRegions, AppearanceSegmentsFollowEachOtherWithoutGaps)
{
    constexpr ControlKind kLook = ControlKind::Appearance;
    const HitCase cases[] = {
        { 599, 50, kNone, -1 }, { 600, 50, kLook, 0 }, { 687, 50, kLook, 0 }, { 688, 50, kLook, 1 },
        { 700, 50, kLook, 1 },  { 775, 50, kLook, 1 }, { 776, 50, kLook, 2 }, { 863, 74, kLook, 2 },
        { 864, 50, kNone, -1 }, { 700, 43, kNone, -1 }, { 700, 44, kLook, 1 }, { 700, 74, kLook, 1 },
        { 700, 75, kNone, -1 },
    };
    expectHits(std::begin(cases), std::end(cases));
}

TEST(HitRegions, PresetSegmentsAre164PixelsWide)
{
    constexpr ControlKind kPreset = ControlKind::Preset;
    const HitCase cases[] = {
        { 39, 140, kNone, -1 },    { 40, 128, kPreset, 0 },  { 203, 157, kPreset, 0 }, { 204, 128, kPreset, 1 },
        { 367, 140, kPreset, 1 },  { 368, 140, kPreset, 2 }, { 531, 140, kPreset, 2 }, { 532, 140, kPreset, 3 },
        { 695, 140, kPreset, 3 },  { 696, 140, kPreset, 4 }, { 859, 157, kPreset, 4 }, { 860, 140, kNone, -1 },
        { 100, 127, kNone, -1 },   { 100, 158, kNone, -1 },
    };
    expectHits(std::begin(cases), std::end(cases));
}

// The switch is taller than the selectors: it covers rows 396 to 433, they cover 399 to 428.
TEST(HitRegions, SelectorsAndBypassSwitch)
{
    constexpr ControlKind kSelector = ControlKind::Selector;
    constexpr ControlKind kSwitch = ControlKind::Bypass;
    const HitCase cases[] = {
        { 39, 410, kNone, -1 },       { 40, 399, kSelector, kMode },     { 189, 428, kSelector, kMode },
        { 190, 410, kNone, -1 },      { 211, 410, kNone, -1 },           { 212, 410, kSelector, kWaveform },
        { 391, 410, kSelector, kWaveform }, { 392, 410, kNone, -1 },     { 411, 410, kNone, -1 },
        { 412, 410, kSelector, kRange }, { 519, 410, kSelector, kRange }, { 520, 410, kNone, -1 },
        { 100, 398, kNone, -1 },      { 100, 429, kNone, -1 },
        { 600, 420, kNone, -1 },      { 705, 420, kNone, -1 },           { 706, 396, kSwitch, kBypass },
        { 800, 420, kSwitch, kBypass }, { 851, 433, kSwitch, kBypass },  { 852, 420, kNone, -1 },
        { 800, 395, kNone, -1 },      { 800, 434, kNone, -1 },
        { -5, -5, kNone, -1 },        { 900, 560, kNone, -1 },
    };
    expectHits(std::begin(cases), std::end(cases));
}
