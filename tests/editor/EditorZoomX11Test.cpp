// The Linux editor at other scales than 100%: where the scale comes from
// (the host's content scale, the right-click menu), the size the host is
// asked for and told, a host that refuses, every control pressed where it is
// drawn at 200% and at its outermost device pixels at 200% and 300%, and
// every item of the menu. The desktop's Xft.dpi is in EditorDesktopX11Test.cpp.

#include <gtest/gtest.h>

#include <cmath>

// Before X11's headers, whose None would meet the control kinds' own.
#include "editor/HitRegions.h"
#include "editor/PointerRules.h"
#include "editor/ScaleMenu.h"
#include "plugin/Parameters.h"
#include "tests/editor/EditorZoomHarnessX11.h"
#include "tests/editor/EditorZoomPresses.h"

TEST(EditorZoomX11, HostContentScaleResizesTheEditorAndEveryControlIsWhereItIsDrawn)
{
    ResizingHost host;
    EditorSession session(10, 10, 1900, 1200);
    ASSERT_EQ(session.openResult, 1);
    settle();
    session.takeCalls();

    ASSERT_NO_FATAL_FAILURE(sendContentScaleAndExpectResizeAsk(session, 2.0f, 1800));
    expectSize(waitForWindowSize(session, 1800), 1800, 1120);
    expectSize(reportedSize(session), 1800, 1120);
    session.waitForFirstPaint();

    // Every control, pressed at twice the centre of its 100% region.
    pressEveryControlAtTwiceItsSize(
        session, [&](int x, int y) { session.wheel(x, y, 1); },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(450)); });

    // The same hand movement moves a knob as far as at 100%: half as far
    // per window pixel.
    session.setParameter(kBlend, 0.5f);
    session.press(2 * 440, 2 * 300);
    session.move(2 * 440, 2 * 300 - 40);
    session.release();
    session.waitForCalls(3);
    EXPECT_NEAR(session.parameter(kBlend), 0.5 + 40 * dragStepPerPixel(session.appearance(), false) / 2.0, 1e-6);
}

TEST(EditorZoomX11, HostThatRefusesKeepsTheOldSize)
{
    EditorSession session(10, 10, 1900, 1200);
    ASSERT_EQ(session.openResult, 1);
    settle();
    session.takeCalls();
    ASSERT_NO_FATAL_FAILURE(sendContentScaleAndExpectResizeAsk(session, 1.5f, 1350));
    settle();
    expectSize(windowSize(session.host.editorChild()), 900, 560);
    expectSize(reportedSize(session), 900, 560);
    // Still hit at 100%.
    session.click(100, 410);
    expectCalls(session, { beginEdit(kMode), automate(kMode, 0.0), endEdit(kMode) });

    // Messages that are no content scale change nothing.
    EXPECT_EQ(session.dispatch(effVendorSpecific, kContentScaleIndex, 0, nullptr, 2.0f), 0);
    EXPECT_EQ(session.dispatch(effVendorSpecific, kContentScaleIndex, kContentScaleValue, nullptr, -1.0f), 0);
    settle();
    EXPECT_TRUE(session.takeCalls().empty());
}

TEST(EditorZoomX11, RightClickMenuSetsTheScaleAndFollowsTheDisplayAgain)
{
    ResizingHost host;
    EditorSession session(10, 10, 1900, 1200);
    ASSERT_EQ(session.openResult, 1);
    settle();
    session.takeCalls();

    chooseFromMenu(session, 2, 1.0);  // "150%"
    expectSize(waitForWindowSize(session, 1350), 1350, 840);
    expectSize(reportedSize(session), 1350, 840);
    // The menu wins over the host's content scale.
    session.dispatch(effVendorSpecific, kContentScaleIndex, kContentScaleValue, nullptr, 2.0f);
    settle();
    expectSize(windowSize(session.host.editorChild()), 1350, 840);

    // Following the display again: the host's scale, which stands for it.
    chooseFromMenu(session, kFollowDisplayItem, 1.5);
    expectSize(waitForWindowSize(session, 1800), 1800, 1120);
    expectSize(reportedSize(session), 1800, 1120);
    // A press outside the menu closes it and changes nothing.
    session.moveTo(450, 250);
    session.button(Button3, true);
    session.button(Button3, false);
    ASSERT_NE(openMenu(session), 0u);
    session.moveTo(5, 5);
    session.button(Button1, true);
    session.button(Button1, false);
    settle();
    expectSize(windowSize(session.host.editorChild()), 1800, 1120);
}

// Every item of the menu, each chosen where the one before left the editor,
// so that every row changes the size: 100% after 300%, and following the
// display (100% here, where the desktop names no DPI) after 250%.
TEST(EditorZoomX11, EveryMenuItemSetsItsScale)
{
    struct Case { int32_t item; int width, height; };
    const Case cases[] = {
        { 6, 2700, 1680 }, { 0, 900, 560 },   { 1, 1125, 700 },  { 2, 1350, 840 },
        { 3, 1575, 980 },  { 4, 1800, 1120 }, { 5, 2250, 1400 }, { kFollowDisplayItem, 900, 560 },
    };
    ResizingHost host;
    EditorSession session(0, 0, 2880, 1800);
    ASSERT_EQ(session.openResult, 1);
    settle();
    session.takeCalls();
    double scale = 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(kScaleMenuItems[c.item].label);
        ASSERT_NO_FATAL_FAILURE(chooseFromMenu(session, c.item, scale));
        expectSize(waitForWindowSize(session, c.width), c.width, c.height);
        expectSize(reportedSize(session), c.width, c.height);
        settle();
        const std::vector<RecordedCall> calls = session.takeCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].opcode, audioMasterSizeWindow);
        EXPECT_EQ(calls[0].index, c.width);
        scale = c.width / 900.0;
    }
}

namespace {

// The calls of the presses made so far: a paint at 300% can hold the
// editor's thread longer than a quiet spell, so two wheel notches on a knob
// no press is aimed at follow them, one up and one down, and their calls, the
// last to come, end the wait. Two edits of one parameter in a row are what no
// press makes: a preset's eleven edits, taken halfway, can end on the fence
// knob's edit too.
std::vector<RecordedCall> callsBeforeAFence(const EditorSession& session, int32_t fenceKnob, int s)
{
    const HitRegion& knob = *std::find_if(std::begin(kHitRegions), std::end(kHitRegions), [&](const HitRegion& r) {
        return r.kind == ControlKind::Knob && r.target == fenceKnob;
    });
    const int x = (knob.left + knob.right) / 2 * s;
    const int y = (knob.top + knob.bottom) / 2 * s;
    session.wheel(x, y, 1);
    session.wheel(x, y, -1);
    const auto endsWithTheFence = [&](const std::vector<RecordedCall>& calls) {
        if (calls.size() < 6) return false;
        const int32_t expected[] = { audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit,
                                     audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit };
        for (size_t i = 0; i < 6; ++i) {
            const RecordedCall& call = calls[calls.size() - 6 + i];
            if (call.opcode != expected[i] || call.index != fenceKnob) return false;
        }
        return true;
    };
    std::vector<RecordedCall> calls;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        for (const RecordedCall& call : session.takeCalls()) calls.push_back(call);
        if (endsWithTheFence(calls)) {
            calls.resize(calls.size() - 6);
            return calls;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the wheel notches after the press never came back";
    return calls;
}

}  // namespace

// The outermost device pixels of every control at whole scales above 1: the
// first and last pixel the control covers on each side act on it, and the
// pixel beyond each does not.
TEST(EditorZoomX11, EveryControlsOutermostPixelsAtTwoAndThreeTimes)
{
    const int scales[] = { 2, 3 };
    for (const int s : scales) {
        SCOPED_TRACE(testing::Message() << "scale " << s);
        ResizingHost host;
        EditorSession session(0, 0, 2880, 1800);
        ASSERT_EQ(session.openResult, 1);
        settle();
        session.takeCalls();
        ASSERT_NO_FATAL_FAILURE(sendContentScaleAndExpectResizeAsk(session, static_cast<float>(s), 900 * s));
        expectSize(waitForWindowSize(session, 900 * s), 900 * s, 560 * s);
        session.waitForFirstPaint();
        pressEveryControlsOutermostPixels(session, s, [&](const HitRegion& r) {
            return callsBeforeAFence(session, r.target == kOutput ? kRate : kOutput, s);
        });
    }
}
