// The mouse on the panel through the real DLL: messages posted to the editor's
// window, and the host calls and stored values they cause.

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "plugin/Programs.h"
#include "tests/editor/EditorHarness.h"

namespace {

// Client points inside controls.
constexpr int kBlendX = 440;
constexpr int kCentreX = 200;
constexpr int kRateX = 90;
constexpr int kDepthX = 320;
constexpr int kKnobY = 300;
constexpr int kStripX = 150;  // between the RATE and CENTRE knobs

// ShiftMove is a move with Shift held, for the fine drag. LoseCapture and CloseEditor do not use
// the coordinates of their Action.
enum class Act { Press, Move, ShiftMove, Release, LoseCapture, CloseEditor, Wheel };

// wheelDelta matters to Act::Wheel alone and has a default, so the rows for other actions can
// leave it out.
struct Action {
    Act act;
    int x, y;
    int wheelDelta = 0;
};

void perform(EditorSession& session, const Action& a)
{
    switch (a.act) {
    case Act::Press: session.press(a.x, a.y); break;
    case Act::Move: session.move(a.x, a.y); break;
    // The key state must carry MK_SHIFT, from which the editor tells a fine drag, and MK_LBUTTON
    // as well, since the button is still down.
    case Act::ShiftMove: session.move(a.x, a.y, MK_LBUTTON | MK_SHIFT); break;
    case Act::Release: session.release(a.x, a.y); break;
    case Act::LoseCapture:
        // Windows tells the window that held the mouse with WM_CAPTURECHANGED; when no window
        // holds it, nothing is lost and no call to the host may follow.
        ReleaseCapture();  // as when another window or the system takes the mouse
        pumpMessages();
        break;
    // The session object outlives its editor here, so the calls and the parameter can still be
    // checked afterwards.
    case Act::CloseEditor: session.dispatch(effEditClose); break;
    case Act::Wheel: session.wheel(a.x, a.y, a.wheelDelta); break;
    }
}

}  // namespace

// Each case plays a list of mouse actions and checks three results: the exact sequence of host
// calls, the stored value, and who holds the mouse. The rule behind the cases is that each
// beginEdit gets exactly one endEdit, whether the gesture ends by release, lost capture, closing
// the editor or another press.
TEST(PointerInput, DragGestureStateMachine)
{
    struct Case {
        const char* name;
        // 0 keeps the look the editor opens with; 2 is SILVER, where a plain drag uses the fader
        // step.
        int32_t appearance;
        std::vector<Action> actions;
        // The complete list in order; an extra or a missing call fails the case.
        std::vector<ExpectedCall> calls;
        int32_t index;  // the parameter to check afterwards
        double value;
        bool captured;  // whether the editor holds the mouse at the end
    };
    // Blend starts at 0.65 and a plain pixel is worth 0.006, so 50 pixels up give 0.65 + 0.30 =
    // 0.95. The next 50 pixels are held at 1.0, and one pixel back gives 0.994 at once, because a
    // move counts from the last position and not from the press. With Shift a pixel is worth
    // 0.0005: 100 pixels give 0.70, in SILVER too. A SILVER fader moves 1/86 per pixel, so 43
    // pixels take Depth from 0.4 to 0.9. A second press while a drag is open first closes the old
    // gesture, then acts on its own control.
    const Case cases[] = {
        { "press and release without a move", 0,
          { { Act::Press, kBlendX, 300 }, { Act::Release, kBlendX, 300 } },
          { beginEdit(kBlend), endEdit(kBlend) }, kBlend, 0.65, false },
        { "drag up 50 pixels", 0,
          { { Act::Press, kBlendX, 300 }, { Act::Move, kBlendX, 250 } },
          { beginEdit(kBlend), automate(kBlend, 0.95) }, kBlend, 0.95, true },
        { "past the top and one pixel back", 0,
          { { Act::Press, kBlendX, 300 }, { Act::Move, kBlendX, 250 }, { Act::Move, kBlendX, 200 },
            { Act::Move, kBlendX, 201 }, { Act::Release, kBlendX, 201 } },
          { beginEdit(kBlend), automate(kBlend, 0.95), automate(kBlend, 1.0), automate(kBlend, 0.994),
            endEdit(kBlend) }, kBlend, 0.994, false },
        { "a sideways move is still a step", 0,
          { { Act::Press, kBlendX, 300 }, { Act::Move, kBlendX + 40, 300 }, { Act::Release, kBlendX, 300 } },
          { beginEdit(kBlend), automate(kBlend, 0.65), endEdit(kBlend) }, kBlend, 0.65, false },
        { "captured pointer far above the window", 0,
          { { Act::Press, kBlendX, 300 }, { Act::Move, kBlendX, -300 }, { Act::Release, kBlendX, -300 } },
          { beginEdit(kBlend), automate(kBlend, 1.0), endEdit(kBlend) }, kBlend, 1.0, false },
        { "fine drag with Shift", 0,
          { { Act::Press, kBlendX, 300 }, { Act::ShiftMove, kBlendX, 200 }, { Act::Release, kBlendX, 200 } },
          { beginEdit(kBlend), automate(kBlend, 0.70), endEdit(kBlend) }, kBlend, 0.70, false },
        { "fine drag with Shift in SILVER", 2,
          { { Act::Press, kBlendX, 300 }, { Act::ShiftMove, kBlendX, 200 }, { Act::Release, kBlendX, 200 } },
          { beginEdit(kBlend), automate(kBlend, 0.70), endEdit(kBlend) }, kBlend, 0.70, false },
        { "SILVER faders follow the pointer: 43 pixels are half the range", 2,
          { { Act::Press, kDepthX, 300 }, { Act::Move, kDepthX, 257 }, { Act::Release, kDepthX, 257 } },
          { beginEdit(kDepth), automate(kDepth, 0.9), endEdit(kDepth) }, kDepth, 0.9, false },
        { "capture lost ends the gesture once", 0,
          { { Act::Press, kBlendX, 300 }, { Act::Move, kBlendX, 250 }, { Act::LoseCapture, 0, 0 },
            { Act::Move, kBlendX, 200 }, { Act::Release, kBlendX, 200 } },
          { beginEdit(kBlend), automate(kBlend, 0.95), endEdit(kBlend) }, kBlend, 0.95, false },
        { "editor closed mid-drag", 0,
          { { Act::Press, kBlendX, 300 }, { Act::Move, kBlendX, 250 }, { Act::CloseEditor, 0, 0 } },
          { beginEdit(kBlend), automate(kBlend, 0.95), endEdit(kBlend) }, kBlend, 0.95, false },
        { "appearance press mid-drag", 0,
          { { Act::Press, kBlendX, 300 }, { Act::Press, 700, 50 }, { Act::Move, kBlendX, 250 },
            { Act::Release, kBlendX, 250 } },
          { beginEdit(kBlend), endEdit(kBlend), updateDisplay() }, kBlend, 0.65, false },
        { "press on another knob after a lost release", 0,
          { { Act::Press, kBlendX, 300 }, { Act::Press, kCentreX, 300 }, { Act::Move, kCentreX, 290 } },
          { beginEdit(kBlend), endEdit(kBlend), beginEdit(kCentre), automate(kCentre, 0.56) }, kCentre, 0.56,
          true },
        { "press on no control after a lost release", 0,
          { { Act::Press, kBlendX, 300 }, { Act::Press, kStripX, 300 }, { Act::Move, kBlendX, 250 } },
          { beginEdit(kBlend), endEdit(kBlend) }, kBlend, 0.65, false },
        { "press on a selector after a lost release", 0,
          { { Act::Press, kBlendX, 300 }, { Act::Press, 300, 410 } },
          { beginEdit(kBlend), endEdit(kBlend), beginEdit(kWaveform), automate(kWaveform, 0.5),
            endEdit(kWaveform) }, kWaveform, 0.5, false },
        { "a wheel turn during a drag leaves the gesture open", 0,
          { { Act::Press, kBlendX, 300 }, { Act::Wheel, kRateX, 300, 120 }, { Act::Move, kBlendX, 290 },
            { Act::Release, kBlendX, 290 } },
          { beginEdit(kBlend), beginEdit(kRate), automate(kRate, 0.645), endEdit(kRate), automate(kBlend, 0.71),
            endEdit(kBlend) }, kBlend, 0.71, false },
        { "press in the strip between knobs, then a move", 0,
          { { Act::Press, kStripX, 300 }, { Act::Move, kStripX, 250 }, { Act::Release, kStripX, 250 } },
          {}, kCentre, 0.5, false },
        { "move, release and capture loss without a gesture", 0,
          { { Act::Move, kBlendX, 250 }, { Act::Release, kBlendX, 250 }, { Act::LoseCapture, 0, 0 } },
          {}, kBlend, 0.65, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case, because the tables count on the same starting values and on
        // no gesture left over from the case before.
        EditorSession session;
        ASSERT_EQ(session.openResult, 1);
        // 600 + 88 * 2 = 776 is the first pixel of the third segment. The updateDisplay call from
        // this click is thrown away, so that c.calls lists only what the actions cause.
        if (c.appearance != 0) {
            session.click(600 + 88 * c.appearance, 50);
            session.takeCalls();
        }
        for (const Action& a : c.actions) perform(session, a);
        expectCalls(session.takeCalls(), c.calls);
        EXPECT_NEAR(session.parameter(c.index), c.value, 1e-6);
        // Without a capture GetCapture returns null, which would equal a null session.editor and
        // pass for a held mouse; the second test rules that out.
        EXPECT_EQ(GetCapture() == session.editor && session.editor != nullptr, c.captured);
        // Whatever was left open ends exactly once, when the editor goes.
        session.dispatch(effEditClose);
        // A drag still open gets its single endEdit from the close. A finished one gets nothing
        // more, even where the case has closed the editor already and this is the second
        // effEditClose.
        EXPECT_EQ(session.takeCalls().size(), c.captured ? 1u : 0u);
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

// Checks the knob geometry through window messages. A click on a knob without a move opens and
// closes a gesture and sends no value, so the index in the two calls shows which knob was hit.
TEST(PointerInput, KnobSpansEndWhereTheStripsBetweenThemBegin)
{
    struct Case { int x, y; int32_t knob; };  // knob -1: no control
    std::vector<Case> cases = { { 39, 300, -1 }, { 840, 300, -1 }, { 100, 202, -1 }, { 100, 203, kRate },
                                { 100, 369, kRate }, { 100, 370, -1 } };
    // Adds the first and last pixel of each knob, and the first and last pixel of the strip to its
    // right. kOutput is the last knob and has no such strip; x = 840 in the list above covers its
    // right edge.
    for (int32_t i = 0; i <= kOutput; ++i) {
        cases.push_back({ 40 + 116 * i, 300, i });
        cases.push_back({ 143 + 116 * i, 300, i });
        if (i < kOutput) {
            cases.push_back({ 144 + 116 * i, 300, -1 });
            cases.push_back({ 155 + 116 * i, 300, -1 });
        }
    }
    // One session is enough, since these clicks change no value. takeCalls after each click keeps
    // the calls of one point from being counted for the next.
    EditorSession session;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x=" << c.x << " y=" << c.y);
        session.click(c.x, c.y);
        if (c.knob < 0) {
            EXPECT_TRUE(session.takeCalls().empty());
        } else {
            expectCalls(session.takeCalls(), { beginEdit(c.knob), endEdit(c.knob) });
        }
    }
}

// A preset press writes the values of a factory program as ordinary edits, one complete gesture
// per parameter, and leaves the current program number alone.
TEST(PointerInput, PresetPressSendsElevenEditsAndKeepsTheProgram)
{
    EditorSession session;
    // Program 2 differs from preset 1, which is pressed below. If the press selected a program,
    // effGetProgram would answer 1, and a Depth that was not written would still read 0.2.
    session.dispatch(effSetProgram, 0, 2);
    session.takeCalls();
    session.press(204, 128);  // the first pixel of "Pedal"
    std::vector<ExpectedCall> expected;
    // The order is part of the check: parameters by rising index, and each gesture closed before
    // the next one opens.
    for (int32_t i = 0; i < kParameterCount; ++i) {
        expected.push_back(beginEdit(i));
        expected.push_back(automate(i, kFactoryPrograms[1][i]));
        expected.push_back(endEdit(i));
    }
    expectCalls(session.takeCalls(), expected);
    EXPECT_EQ(session.dispatch(effGetProgram), 2);
    EXPECT_EQ(session.parameter(kBlend), 1.0f);
    EXPECT_EQ(session.parameter(kMode), 0.0f);
    EXPECT_EQ(session.parameter(kDepth), 0.4f);  // program 2 had 0.2

    session.press(859, 157);  // the last pixel of "Fall", pressed twice: always applied
    session.press(859, 157);
    // Two presses times three calls for each parameter. The second press changes no value and must
    // still send them all, and the missing release between the presses must not add a call.
    EXPECT_EQ(session.takeCalls().size(), 2u * 3u * kParameterCount);
    EXPECT_EQ(session.parameter(kResonance), 0.7f);
}

// The look is not a parameter, so a press on it must reach the host as updateDisplay alone,
// without beginEdit, automate or endEdit.
TEST(PointerInput, AppearancePressOnlyUpdatesTheDisplay)
{
    struct Case { int x, y; int32_t appearance; bool hit; };
    const Case cases[] = {
        { 700, 50, 1, true }, { 599, 50, 1, false }, { 700, 75, 1, false }, { 863, 74, 2, true },
        { 863, 74, 2, true },  // the look already shown: still told and repainted
        { 600, 44, 0, true },
    };
    // The session is shared on purpose: a miss must leave the look of the row before it, which is
    // why the rows at 599 and at y = 75 expect 1.
    EditorSession session;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x=" << c.x << " y=" << c.y);
        session.click(c.x, c.y);
        if (c.hit) {
            expectCalls(session.takeCalls(), { updateDisplay() });
        } else {
            EXPECT_TRUE(session.takeCalls().empty());
        }
        EXPECT_EQ(session.appearance(), c.appearance);
    }
}

// One press is a whole edit that moves the control to its next position.
TEST(PointerInput, SelectorsAndBypassStepOnEachPress)
{
    struct Case { int x, y; int32_t index; double value; };
    // Rows build on each other. Waveform has three positions and starts at 0.0, so three presses
    // give 0.5, 1.0 and 0.0 again. Mode starts at 1.0, so its first press wraps to 0.0. The points
    // also touch corners of the controls, such as 40, 399 and 189, 428 for Mode.
    const Case cases[] = {
        { 300, 410, kWaveform, 0.5 }, { 300, 410, kWaveform, 1.0 }, { 300, 410, kWaveform, 0.0 },
        { 40, 399, kMode, 0.0 },      { 189, 428, kMode, 1.0 },
        { 519, 428, kRange, 1.0 },    { 412, 399, kRange, 0.0 },
        { 800, 420, kBypass, 1.0 },   { 706, 433, kBypass, 0.0 },
    };
    EditorSession session;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x=" << c.x << " y=" << c.y);
        session.click(c.x, c.y);
        expectCalls(session.takeCalls(), { beginEdit(c.index), automate(c.index, c.value), endEdit(c.index) });
        EXPECT_EQ(session.parameter(c.index), static_cast<float>(c.value));
    }
    // The Range selector ends at 519 and the switch begins at 706, so both points lie in the gap
    // and must cause no call.
    session.click(600, 420);  // between the selectors and the switch
    session.click(520, 410);
    EXPECT_TRUE(session.takeCalls().empty());
}

// What the double-click message does depends on the control: on a knob it restores the default, on
// the switch, a selector, the appearance row or a strip it does nothing.
TEST(PointerInput, DoubleClicks)
{
    EditorSession session;
    // A quick double click arrives as press, release, double click, release.
    const auto doubleClick = [&](int x, int y) {
        session.press(x, y);
        session.release(x, y);
        session.doubleClick(x, y);
        session.release(x, y);
    };

    // The first press has already toggled the switch. If the double-click message counted as a
    // press too, it would go straight back to 0.0.
    doubleClick(800, 420);  // the bypass switch toggles once
    expectCalls(session.takeCalls(), { beginEdit(kBypass), automate(kBypass, 1.0), endEdit(kBypass) });
    doubleClick(300, 410);  // the waveform advances once
    expectCalls(session.takeCalls(), { beginEdit(kWaveform), automate(kWaveform, 0.5), endEdit(kWaveform) });

    // Ten notches down are -1200 / 120 * 0.025 = -0.25, which takes Output from 0.8 to 0.55;
    // without this the reset could not be told from an unchanged value.
    session.wheel(800, 300, -1200);  // OUTPUT away from its default
    session.takeCalls();
    doubleClick(800, 300);
    // The first pair comes from the plain press and release, the three calls after it from the
    // double click, which resets the knob as an edit of its own.
    expectCalls(session.takeCalls(),
                { beginEdit(kOutput), endEdit(kOutput), beginEdit(kOutput), automate(kOutput, 0.8), endEdit(kOutput) });
    EXPECT_EQ(session.parameter(kOutput), 0.8f);

    // A single press at 700, 50 would choose look 1, so the look staying at 0 shows that the
    // double click was not taken for a press.
    session.doubleClick(kStripX, 300);
    session.doubleClick(700, 50);
    EXPECT_TRUE(session.takeCalls().empty());
    EXPECT_EQ(session.appearance(), 0);
}

// One notch, a delta of 120, is worth 0.025, and smaller deltas count in proportion: 30 gives
// 0.00625.
TEST(PointerInput, WheelTurnsKnobsInProportionToItsDelta)
{
    struct Case { int32_t delta; double before; double after; };
    const Case cases[] = {
        { 120, 0.62, 0.645 }, { -240, 0.62, 0.57 },
        { 30, 0.62, 0.62625 },                      // a quarter notch from a fine wheel
        { 1, 0.62, 0.62 + 0.025 / 120.0 },
        { 120, 1.0, 1.0 },                          // at the top: still a full edit
    };
    // Placed so that the screen point, mistaken for a client point, would
    // miss every knob.
    EditorSession session(300, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delta=" << c.delta << " from " << c.before);
        session.setParameter(kRate, static_cast<float>(c.before));
        // Read back because the store holds a float: the turn starts from the float nearest to
        // 0.62, so the expected value must start there as well.
        const double before = session.parameter(kRate);
        session.wheel(kRateX, kKnobY, c.delta);
        // At the top 1.0 + 0.025 is held at 1.0, and the host still gets the begin, the value and
        // the end.
        const double expected = c.before == 1.0 ? 1.0 : before + c.delta / 120.0 * 0.025;
        expectCalls(session.takeCalls(), { beginEdit(kRate), automate(kRate, expected), endEdit(kRate) });
        EXPECT_NEAR(session.parameter(kRate), c.after, 1e-6);
    }
    session.wheel(kStripX, kKnobY, 120);
    session.wheel(800, 420, 120);  // the bypass switch takes no wheel
    EXPECT_TRUE(session.takeCalls().empty());
}
