// The Linux editor through the real Tamarok84.so, in a host's X window,
// worked with XTest pointer events: the host calls of every kind of press and
// drag, the repaint timer, two editors at once, hosts that destroy their
// window first or hand over no window at all, and many open/close cycles that
// leave nothing behind.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/Parameters.h"
#include "tests/editor/EditorHarnessX11.h"

namespace {

// Client points inside controls.
constexpr int kBlendX = 440;
constexpr int kRateX = 90;
constexpr int kDepthX = 320;
constexpr int kKnobY = 300;
constexpr int kStripX = 150;  // between the RATE and CENTRE knobs
constexpr int kRepaintPeriodMs = 100;  // the editor's own timer
constexpr bool kSanitizedBuild = TAMAROK_SANITIZED_BUILD;  // from the build

enum class Act { Press, Move, ShiftMove, Release, HideHost, CloseEditor, Wheel };

struct Action {
    Act act;
    int x, y;
    int notches = 0;
    size_t callsBefore = 0;  // host calls the steps before this one make, waited for first
};

void perform(EditorSession& session, const Action& a)
{
    if (a.callsBefore > 0) session.waitForCalls(a.callsBefore);
    switch (a.act) {
    case Act::Press: session.press(a.x, a.y); break;
    case Act::Move: session.move(a.x, a.y); break;
    case Act::ShiftMove: session.shiftMove(a.x, a.y); break;
    case Act::Release: session.release(); break;
    case Act::HideHost:
        XUnmapWindow(testDisplay(), session.host.window);
        session.send();
        settle();
        XMapWindow(testDisplay(), session.host.window);
        session.send();
        break;
    case Act::CloseEditor: session.dispatch(effEditClose); break;
    case Act::Wheel: session.wheel(a.x, a.y, a.notches); break;
    }
}

// Entries of a /proc folder: open files or threads of this process.
int countEntries(const char* folder)
{
    int count = 0;
    if (DIR* dir = opendir(folder)) {
        while (const dirent* entry = readdir(dir)) count += entry->d_name[0] != '.' ? 1 : 0;
        closedir(dir);
    }
    return count;
}

long residentKilobytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// This process's connections to the server, and the resources they hold
// there. Other programs on the same display count for nothing.
struct ServerCount {
    int clients = 0;
    long resources = 0;
};

ServerCount serverCount()
{
    ServerCount count;
    XResClientIdSpec everyone{ None, XRES_CLIENT_ID_PID_MASK };
    long idCount = 0;
    XResClientIdValue* ids = nullptr;
    if (XResQueryClientIds(testDisplay(), 1, &everyone, &idCount, &ids) != Success) {
        ADD_FAILURE() << "the server tells nothing of its clients";
        return count;
    }
    for (long i = 0; i < idCount; ++i) {
        if (XResGetClientPid(&ids[i]) != getpid()) continue;
        ++count.clients;
        const auto& [id, length, value] = ids[i];  // the client, and what the server knows of it
        int types = 0;
        XResType* resources = nullptr;
        if (XResQueryClientResources(testDisplay(), id.client, &types, &resources) == 0) continue;
        for (int t = 0; t < types; ++t) count.resources += resources[t].count;
        XFree(resources);
    }
    XResClientIdsDestroy(idCount, ids);
    return count;
}

int testErrorCount = 0;
int countTestErrors(Display*, XErrorEvent*)
{
    ++testErrorCount;
    return 0;
}

}  // namespace

TEST(EditorX11, OpensAPanelSizedChildOfTheHostWindowAndClosesIt)
{
    ASSERT_NE(testDisplay(), nullptr) << "no X display";
    ASSERT_NE(pluginEntry(), nullptr) << pluginLoadError();
    EditorSession session;
    ASSERT_EQ(session.openResult, 1);
    const Window child = session.host.editorChild();
    ASSERT_NE(child, 0u);
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(testDisplay(), child, &attributes), 0);
    EXPECT_EQ(attributes.width, kPanelWidth);
    EXPECT_EQ(attributes.height, kPanelHeight);
    EXPECT_EQ(attributes.map_state, IsViewable);

    // The panel is painted: the face's texture, not the host's black.
    settle();
    const Picture picture = capture(child);
    EXPECT_NE(picture.at(300, 175), 0u);
    EXPECT_NE(picture.at(10, 300), 0u);

    session.dispatch(effEditClose);
    EXPECT_TRUE(childrenOf(session.host.window).empty());
    session.dispatch(effEditClose);  // a second close finds nothing to do
    EXPECT_TRUE(session.takeCalls().empty());
}

TEST(EditorX11, RefusesWhatIsNoWindow)
{
    ASSERT_NE(testDisplay(), nullptr) << "no X display";
    const Pixmap pixmap = XCreatePixmap(testDisplay(), DefaultRootWindow(testDisplay()), 8, 8,
                                        DefaultDepth(testDisplay(), DefaultScreen(testDisplay())));
    HostWindow destroyed;
    const Window gone = destroyed.window;
    destroyed.destroy();
    struct Case { const char* what; uintptr_t id; };
    const Case cases[] = {
        { "null", 0 },
        { "an id no client made", 0x00123457 },
        { "a window destroyed already", gone },
        { "a pixmap", pixmap },
        { "wider than any X id", uintptr_t{ 1 } << 40 },
        { "all bits set", ~uintptr_t{ 0 } },
    };
    EditorSession session;
    session.dispatch(effEditClose);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(session.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(c.id)), 0);
    }
    // Still good for a real window afterwards.
    EXPECT_EQ(session.dispatch(effEditOpen, 0, 0, windowPointer(session.host.window)), 1);
    EXPECT_NE(session.host.editorChild(), 0u);
    XFreePixmap(testDisplay(), pixmap);
}

// X errors on the editor's connection never reach the host's handler, and
// the host's handler is back in place once the editors are closed.
TEST(EditorX11, KeepsTheHostsErrorHandler)
{
    ASSERT_NE(testDisplay(), nullptr) << "no X display";
    const XErrorHandler before = XSetErrorHandler(countTestErrors);
    testErrorCount = 0;
    {
        EditorSession session;
        ASSERT_EQ(session.openResult, 1);
        EXPECT_EQ(session.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t{ 0x00123457 })), 0);
        EXPECT_EQ(testErrorCount, 0);
        // The host's own failed requests still reach the host's handler.
        XMapWindow(testDisplay(), 0x00123457);
        XSync(testDisplay(), False);
        EXPECT_EQ(testErrorCount, 1);
    }
    EXPECT_EQ(XSetErrorHandler(before), countTestErrors);
}

TEST(EditorX11, DragGestureStateMachine)
{
    struct Case {
        const char* name;
        int32_t appearance;
        std::vector<Action> actions;
        std::vector<ExpectedCall> calls;
        int32_t index;  // the parameter to check afterwards
        double value;
        bool open;      // whether a gesture is still open at the end
    };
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
        { "pointer far above the window", 0,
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
        // X keeps the pointer with the window that took the press while its
        // host is hidden, so the gesture goes on and ends with the release.
        { "host window hidden and shown mid-drag", 0,
          { { Act::Press, kBlendX, 300 }, { Act::Move, kBlendX, 250 }, { Act::HideHost, 0, 0, 0, 2 },
            { Act::Move, kBlendX, 240 }, { Act::Release, kBlendX, 240 } },
          { beginEdit(kBlend), automate(kBlend, 0.95), automate(kBlend, 1.0), endEdit(kBlend) }, kBlend, 1.0,
          false },
        { "editor closed mid-drag", 0,
          { { Act::Press, kBlendX, 300 }, { Act::Move, kBlendX, 250 }, { Act::CloseEditor, 0, 0, 0, 2 } },
          { beginEdit(kBlend), automate(kBlend, 0.95), endEdit(kBlend) }, kBlend, 0.95, false },
        { "a wheel turn during a drag leaves the gesture open", 0,
          { { Act::Press, kBlendX, 300 }, { Act::Wheel, kRateX, 300, 1 }, { Act::Move, kBlendX, 290 },
            { Act::Release, kBlendX, 290 } },
          // Reaching the other knob is a sideways move of the drag.
          { beginEdit(kBlend), automate(kBlend, 0.65), beginEdit(kRate), automate(kRate, 0.645), endEdit(kRate),
            automate(kBlend, 0.71), endEdit(kBlend) }, kBlend, 0.71, false },
        { "press in the strip between knobs, then a move", 0,
          { { Act::Press, kStripX, 300 }, { Act::Move, kStripX, 250 }, { Act::Release, kStripX, 250 } },
          {}, kCentre, 0.5, false },
        { "move and release without a gesture", 0,
          { { Act::Move, kBlendX, 250 }, { Act::Release, kBlendX, 250 } },
          {}, kBlend, 0.65, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorSession session;
        ASSERT_EQ(session.openResult, 1);
        if (c.appearance != 0) {
            session.click(600 + 88 * c.appearance + 20, 50);
            session.waitForCalls(1);
            session.takeCalls();
        }
        for (const Action& a : c.actions) perform(session, a);
        expectCalls(session, c.calls);
        EXPECT_NEAR(session.parameter(c.index), c.value, 1e-6);
        // Whatever was left open ends exactly once, when the editor goes.
        session.dispatch(effEditClose);
        EXPECT_EQ(session.takeCalls().size(), c.open ? 1u : 0u);
    }
}

TEST(EditorX11, PresetsAppearanceSelectorsAndBypass)
{
    EditorSession session;
    ASSERT_EQ(session.openResult, 1);

    struct Case { int x, y; int32_t index; double value; };
    const Case cases[] = {
        // Presses on one control stand apart, or two of them would make a
        // double click.
        { 100, 410, kMode, 0.0 }, { 110, 410, kMode, 1.0 },
        { 300, 410, kWaveform, 0.5 }, { 310, 410, kWaveform, 1.0 }, { 320, 410, kWaveform, 0.0 },
        { 460, 410, kRange, 1.0 },
        { 800, 420, kBypass, 1.0 }, { 810, 420, kBypass, 0.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " to " << c.value);
        session.click(c.x, c.y);
        expectCalls(session, { beginEdit(c.index), automate(c.index, c.value), endEdit(c.index) });
    }

    // A preset sends all eleven values as single edits.
    session.click(400, 140);  // "03  FAST"
    session.waitForCalls(33);
    const std::vector<RecordedCall> preset = session.takeCalls();
    ASSERT_EQ(preset.size(), 33u);
    for (int32_t i = 0; i < kParameterCount; ++i) {
        SCOPED_TRACE(testing::Message() << "parameter " << i);
        EXPECT_EQ(preset[3 * i].opcode, audioMasterBeginEdit);
        EXPECT_EQ(preset[3 * i + 1].opcode, audioMasterAutomate);
        EXPECT_EQ(preset[3 * i + 2].opcode, audioMasterEndEdit);
        EXPECT_EQ(preset[3 * i + 1].index, i);
    }
    EXPECT_EQ(session.dispatch(effGetProgram), 0);

    // The appearance is no parameter: the host only hears that its display
    // may be stale.
    session.click(800, 58);
    expectCalls(session, { updateDisplay() });
    EXPECT_EQ(session.appearance(), 2);
}

TEST(EditorX11, DoubleClicks)
{
    EditorSession session;
    ASSERT_EQ(session.openResult, 1);
    const auto doubleClick = [&](int x, int y) {
        session.click(x, y);
        session.click(x, y);
    };
    const auto turnOutputDown = [&] {
        session.wheel(800, 300, -10);  // OUTPUT away from its default
        session.waitForCalls(30);
        session.takeCalls();
    };

    doubleClick(800, 420);  // the bypass switch toggles once
    expectCalls(session, { beginEdit(kBypass), automate(kBypass, 1.0), endEdit(kBypass) });

    turnOutputDown();
    doubleClick(800, 300);
    expectCalls(session,
                { beginEdit(kOutput), endEdit(kOutput), beginEdit(kOutput), automate(kOutput, 0.8), endEdit(kOutput) });
    EXPECT_EQ(session.parameter(kOutput), 0.8f);

    // A third click is a click of its own; clicks too slow or too far apart
    // are two single clicks.
    turnOutputDown();
    session.click(800, 300);
    session.click(800, 300);
    session.click(800, 300);
    expectCalls(session, { beginEdit(kOutput), endEdit(kOutput), beginEdit(kOutput), automate(kOutput, 0.8),
                                       endEdit(kOutput), beginEdit(kOutput), endEdit(kOutput) });
    turnOutputDown();
    const auto longerThanADoubleClick = std::chrono::milliseconds(550);
    std::this_thread::sleep_for(longerThanADoubleClick);  // after the third click above
    session.click(800, 300);
    std::this_thread::sleep_for(longerThanADoubleClick);
    session.click(800, 300);
    session.click(780, 300);
    expectCalls(session, { beginEdit(kOutput), endEdit(kOutput), beginEdit(kOutput), endEdit(kOutput),
                                       beginEdit(kOutput), endEdit(kOutput) });
}

TEST(EditorX11, WheelTurnsKnobsAndIgnoresTheHorizontalWheel)
{
    EditorSession session;
    ASSERT_EQ(session.openResult, 1);
    session.wheel(kRateX, kKnobY, 1);
    expectCalls(session, { beginEdit(kRate), automate(kRate, 0.645), endEdit(kRate) });
    session.wheel(kRateX, kKnobY, -2);
    expectCalls(session, { beginEdit(kRate), automate(kRate, 0.62), endEdit(kRate),
                                       beginEdit(kRate), automate(kRate, 0.595), endEdit(kRate) });
    session.wheel(kRateX, kKnobY, 3, 6, 7);  // buttons 6 and 7
    session.wheel(kRateX, kKnobY, -3, 6, 7);
    session.wheel(kStripX, kKnobY, 1);
    session.wheel(800, 420, 1);  // the bypass switch takes no wheel
    settle();
    EXPECT_TRUE(session.takeCalls().empty());
    EXPECT_NEAR(session.parameter(kRate), 0.595, 1e-6);
}

// Values the host sets, with no event at all, reach the panel within the
// repaint period.
TEST(EditorX11, RepaintsWhatChangesBehindItsBack)
{
    EditorSession session;
    ASSERT_EQ(session.openResult, 1);
    settle();
    const Window child = session.host.editorChild();
    const Picture before = capture(child);
    session.setParameter(kCentre, 0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * kRepaintPeriodMs));
    const Picture after = capture(child);
    // The CENTRE readout window and knob pointer.
    EXPECT_GT(changedPixels(before, after, 161, 343, 255, 366), 20);
    EXPECT_GT(changedPixels(before, after, 160, 230, 260, 330), 20);
    // Nothing else.
    EXPECT_EQ(changedPixels(before, after, 300, 180, 890, 380), 0);
}

// Some hosts close the editor in answer to one of the editor's own calls,
// end of edit most often: on the editor's own thread, inside its handler.
TEST(EditorX11, HostClosingTheEditorFromInsideItsOwnCallIsHarmless)
{
    static std::atomic<int32_t> closeOn{ 0 };
    static std::atomic<bool> closed{ false };
    for (const CloseFromInsideCase& c : kCloseFromInsideCases) {
        SCOPED_TRACE(c.name);
        EditorSession session;
        ASSERT_EQ(session.openResult, 1);
        settle();
        session.takeCalls();
        closeOn = c.closeOn;
        closed = false;
        hostCallObserver = [](AEffect* effect, int32_t opcode) {
            if (opcode == closeOn.load() && !closed.exchange(true)) effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
        };
        session.click(c.x, c.y);
        session.waitForCalls(1);
        hostCallObserver = nullptr;
        EXPECT_TRUE(closed.load()) << "the host was never asked";
        // The editor's window is gone at once; the rest goes with the host's
        // next call, here the new editor's open.
        EXPECT_TRUE(childrenOf(session.host.window).empty());
        ASSERT_EQ(session.dispatch(effEditOpen, 0, 0, windowPointer(session.host.window)), 1);
        session.waitForFirstPaint();
        EXPECT_EQ(childrenOf(session.host.window).size(), 1u);
        // Nothing of this instance's calls is left for the next test, whose
        // instance may get the same address.
        settle();
        session.takeCalls();
        session.close();
    }
}

TEST(EditorX11, TwoEditorsAtOnce)
{
    EditorSession first(50, 30);
    EditorSession second(300, 450);
    ASSERT_EQ(first.openResult, 1);
    ASSERT_EQ(second.openResult, 1);
    second.click(800, 420);
    expectCalls(second, { beginEdit(kBypass), automate(kBypass, 1.0), endEdit(kBypass) });
    EXPECT_TRUE(first.takeCalls().empty());
    EXPECT_EQ(first.parameter(kBypass), 0.0f);

    first.dispatch(effEditClose);
    second.setParameter(kCentre, 0.0f);
    const Picture before = capture(second.host.editorChild());
    second.setParameter(kCentre, 1.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * kRepaintPeriodMs));
    EXPECT_GT(changedPixels(before, capture(second.host.editorChild()), 161, 343, 255, 366), 20);
}

// A host that destroys its window with the editor in it, mid-drag, and only
// then closes the editor.
TEST(EditorX11, HostWindowDestroyedFirst)
{
    EditorSession session;
    ASSERT_EQ(session.openResult, 1);
    session.press(kBlendX, 300);
    session.move(kBlendX, 250);
    session.waitForCalls(2);
    session.host.destroy();
    expectCalls(session, { beginEdit(kBlend), automate(kBlend, 0.95), endEdit(kBlend) });
    session.release();
    session.dispatch(effEditClose);
    EXPECT_TRUE(session.takeCalls().empty());
}

// Opening and closing leaves no window, connection, server resource, thread,
// open file or memory behind.
TEST(EditorX11, HundredOpenCloseCyclesLeaveNothingBehind)
{
    HostWindow host;
    AEffect* effect = createEffect();
    ASSERT_NE(effect, nullptr);
    const auto cycle = [&] {
        ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, windowPointer(host.window), 0.0f), 1);
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    };
    // Caches that live as long as the process (fonts, X's own) fill up first.
    for (int i = 0; i < 5; ++i) cycle();
    XSync(testDisplay(), False);
    const ServerCount serverBefore = serverCount();
    const int filesBefore = countEntries("/proc/self/fd");
    const int threadsBefore = countEntries("/proc/self/task");
    const long memoryBefore = residentKilobytes();

    for (int i = 0; i < 100; ++i) cycle();
    XSync(testDisplay(), False);

    EXPECT_TRUE(childrenOf(host.window).empty());
    const ServerCount serverAfter = serverCount();
    EXPECT_EQ(serverAfter.clients, serverBefore.clients);
    EXPECT_EQ(serverAfter.resources, serverBefore.resources);
    EXPECT_EQ(countEntries("/proc/self/fd"), filesBefore);
    EXPECT_EQ(countEntries("/proc/self/task"), threadsBefore);
    // A leak of one panel-sized image per cycle would be 200 MB. Under the
    // sanitizers freed memory waits in quarantine, and their own leak check
    // stands in for this one.
    if (!kSanitizedBuild) {
        EXPECT_LT(residentKilobytes() - memoryBefore, 4096);
    }
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}
