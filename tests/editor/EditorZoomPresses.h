#pragma once
// The checks both platforms' zoom tests share: a content scale from the
// host and the resize the editor asks for, every control of the panel
// pressed at twice the centre of its 100% region, with the host calls each
// must make, and every control pressed at its outermost device pixels at a
// whole scale, with what each press hit. The session dispatches, clicks,
// reads parameters and the appearance, and waits for and takes the host
// calls (waitForCalls, takeCalls); wheelNotch turns the wheel one notch up
// at a point, and betweenPresses keeps two presses on one control from
// making a double click where that can happen.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "editor/HitRegions.h"
#include "plugin/Programs.h"
#include "tests/editor/EditorExpectations.h"

// The host's content scale sent to the open editor, which takes it and asks
// the host, once, for a window `width` pixels wide.
template <typename Session>
void sendContentScaleAndExpectResizeAsk(Session& session, float scale, int32_t width)
{
    EXPECT_EQ(session.dispatch(effVendorSpecific, kContentScaleIndex, kContentScaleValue, nullptr, scale), 1);
    session.waitForCalls(1);
    const std::vector<RecordedCall> asked = session.takeCalls();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].opcode, audioMasterSizeWindow);
    EXPECT_EQ(asked[0].index, width);
}

template <typename Session, typename WheelNotch, typename Pause>
void pressEveryControlAtTwiceItsSize(const Session& session, WheelNotch wheelNotch, Pause betweenPresses)
{
    for (const HitRegion& region : kHitRegions) {
        SCOPED_TRACE(testing::Message() << "region at " << region.left << "," << region.top);
        const int x = region.left + region.right;  // twice the centre
        const int y = region.top + region.bottom;
        const int32_t target = region.target;
        switch (region.kind) {
        case ControlKind::Knob: {
            const double before = session.parameter(target);
            wheelNotch(x, y);
            session.waitForCalls(3);
            expectCalls(session.takeCalls(),
                        { beginEdit(target), automate(target, std::min(1.0, before + 0.025)), endEdit(target) });
            break;
        }
        case ControlKind::Selector:
        case ControlKind::Bypass: {
            const double before = session.parameter(target);
            session.click(x, y);
            session.waitForCalls(3);
            const std::vector<RecordedCall> calls = session.takeCalls();
            ASSERT_EQ(calls.size(), 3u);
            EXPECT_EQ(calls[1].opcode, audioMasterAutomate);
            EXPECT_EQ(calls[1].index, target);
            EXPECT_NE(calls[1].opt, before);
            break;
        }
        case ControlKind::Preset:
            session.click(x, y);
            session.waitForCalls(33);
            EXPECT_EQ(session.takeCalls().size(), 33u);
            for (int32_t i = 0; i < kParameterCount; ++i)
                EXPECT_NEAR(session.parameter(i), kFactoryPrograms[target][i], 1e-6) << "parameter " << i;
            break;
        case ControlKind::Appearance:
            session.click(x, y);
            session.waitForCalls(1);
            expectCalls(session.takeCalls(), { updateDisplay() });
            EXPECT_EQ(session.appearance(), target);
            break;
        default: break;  // no control: nothing to press
        }
        betweenPresses();
    }
}

// What one press hit, told by the calls it made: the appearance (the host
// hears only of a stale display), a preset (all eleven parameters set to its
// values, each as begin, automate and end of edit), or the parameter of a
// knob, selector or bypass (its edit begins first).
template <typename Session>
ControlHit hitByCalls(const Session& session, const std::vector<RecordedCall>& calls)
{
    if (calls.empty()) return {};
    if (calls[0].opcode == audioMasterUpdateDisplay) return { ControlKind::Appearance, session.appearance() };
    if (calls.size() == 3u * kParameterCount) {
        for (int32_t program = 0; program < kProgramCount; ++program) {
            bool same = true;
            for (int32_t i = 0; i < kParameterCount; ++i)
                same = same && std::abs(calls[3 * i + 1].opt - kFactoryPrograms[program][i]) < 1e-6;
            if (same) return { ControlKind::Preset, program };
        }
        return { ControlKind::Preset, -1 };
    }
    if (calls[0].opcode != audioMasterBeginEdit) return { ControlKind{}, -2 };  // not a press of any control
    const int32_t index = calls[0].index;
    const ControlKind kind = index == kBypass ? ControlKind::Bypass
                             : index == kMode || index == kWaveform || index == kRange ? ControlKind::Selector
                                                                                         : ControlKind::Knob;
    return { kind, index };
}

// A device pixel beside a control's edge, and whether a press there must act
// on the control.
struct EdgePixel {
    int x, y;
    bool inside;
};

// At a whole scale s the region covers the device pixels [left * s,
// (right + 1) * s - 1] across and the same down: the first and last of them
// on each side, halfway along it, and the pixel just beyond each.
inline std::array<EdgePixel, 8> outermostPixels(const HitRegion& r, int s)
{
    const int first[] = { r.left * s, r.top * s };
    const int last[] = { (r.right + 1) * s - 1, (r.bottom + 1) * s - 1 };
    const int middle[] = { (first[0] + last[0]) / 2, (first[1] + last[1]) / 2 };
    return { {
        { first[0], middle[1], true },      { last[0], middle[1], true },
        { middle[0], first[1], true },      { middle[0], last[1], true },
        { first[0] - 1, middle[1], false }, { last[0] + 1, middle[1], false },
        { middle[0], first[1] - 1, false }, { middle[0], last[1] + 1, false },
    } };
}

// Every control pressed at its outermost device pixels at the whole scale s:
// a press acts on the control exactly where the pixel is inside it.
// callsOfThePress(region) gives the host calls the press just made.
template <typename Session, typename CallsOfThePress>
void pressEveryControlsOutermostPixels(const Session& session, int s, CallsOfThePress callsOfThePress)
{
    for (const HitRegion& r : kHitRegions) {
        for (const EdgePixel& p : outermostPixels(r, s)) {
            SCOPED_TRACE(testing::Message() << "region " << r.left << "," << r.top << " pressed at " << p.x << "," << p.y);
            session.click(p.x, p.y);
            const ControlHit hit = hitByCalls(session, callsOfThePress(r));
            const bool onThisControl = hit.kind == r.kind && hit.target == r.target;
            EXPECT_EQ(onThisControl, p.inside) << "hit kind " << static_cast<int>(hit.kind) << " target " << hit.target;
        }
    }
}
