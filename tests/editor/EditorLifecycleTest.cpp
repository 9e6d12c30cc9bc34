// The editor's life through the real DLL: opened in a host's window, replaced,
// closed in every way a host closes it, repainted by its timer, and gone
// without a trace afterwards.

#include <windows.h>


#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "tests/editor/EditorHarness.h"
#include "tests/editor/TeardownWatch.h"

namespace {

constexpr int kBlendX = 440;
// The CENTRE readout window under the second knob.
constexpr int kReadoutLeft = 161, kReadoutTop = 343, kReadoutRight = 255, kReadoutBottom = 366;

// Delivers only the editor's timer messages for a while, so that what they
// invalidate stays visible in the update region.
void runRepaintTimer(HWND editor, DWORD ms)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MSG msg;
        while (PeekMessageW(&msg, editor, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(5);
    }
}

bool hasUpdateRegion(HWND window)
{
    return GetUpdateRect(window, nullptr, FALSE) != FALSE;
}

}  // namespace

TEST(EditorLifecycle, OpensAsAChildOfTheHostWindow)
{
    EditorSession session;
    ASSERT_EQ(session.openResult, 1);
    ASSERT_NE(session.editor, nullptr);
    EXPECT_EQ(session.host.editorChildCount(), 1);
    EXPECT_EQ(GetParent(session.editor), session.host.hwnd);

    RECT rect;
    GetWindowRect(session.editor, &rect);
    MapWindowPoints(HWND_DESKTOP, session.host.hwnd, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, kPanelWidth);
    EXPECT_EQ(rect.bottom, kPanelHeight);

    const LONG_PTR style = GetWindowLongPtrW(session.editor, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_TRUE(style & WS_VISIBLE);
    wchar_t title[32] = {};
    GetWindowTextW(session.editor, title, 32);
    EXPECT_STREQ(title, L"Tamarok84");

    // Registered by the plug-in's module, and asking for double clicks, which
    // the knobs' reset depends on.
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetClassInfoExW(pluginModule(), kEditorClass, &info));
    EXPECT_TRUE(info.style & CS_DBLCLKS);
    EXPECT_EQ(info.hbrBackground, nullptr);
}

TEST(EditorLifecycle, OpenWithoutAParentChangesNothing)
{
    EditorSession session;
    ASSERT_EQ(session.openResult, 1);
    EXPECT_EQ(session.dispatch(effEditOpen, 0, 0, nullptr), 0);
    EXPECT_TRUE(IsWindow(session.editor));
    EXPECT_EQ(session.host.editorChildCount(), 1);
    session.press(800, 420);  // the bypass switch still answers
    EXPECT_EQ(session.takeCalls().size(), 3u);
}

TEST(EditorLifecycle, SecondOpenReplacesTheFirstEditor)
{
    EditorSession session;
    HostWindow secondHost(30, 30);
    const HWND first = session.editor;
    ASSERT_EQ(session.dispatch(effEditOpen, 0, 0, secondHost.hwnd), 1);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(session.host.editorChildCount(), 0);
    EXPECT_EQ(secondHost.editorChildCount(), 1);
    EXPECT_TRUE(editorClassRegistered());

    session.editor = secondHost.editorChild();
    session.press(800, 420);
    expectCalls(session.takeCalls(), { beginEdit(kBypass), automate(kBypass, 1.0), endEdit(kBypass) });
}

TEST(EditorLifecycle, CloseTwiceAndCloseOfTheInstance)
{
    {
        EditorSession session;
        EXPECT_EQ(session.dispatch(effEditClose), 0);
        EXPECT_FALSE(IsWindow(session.editor));
        EXPECT_FALSE(editorClassRegistered());
        EXPECT_EQ(session.dispatch(effEditClose), 0);
        EXPECT_TRUE(session.takeCalls().empty());
    }
    EditorSession session;
    session.close();  // effClose with the editor open
    EXPECT_FALSE(IsWindow(session.editor));
    EXPECT_EQ(session.host.editorChildCount(), 0);
    EXPECT_FALSE(editorClassRegistered());
}

// Some hosts close the editor in answer to one of the editor's own calls,
// end of edit most often, while the editor's handler is still running.
TEST(EditorLifecycle, HostClosingTheEditorFromInsideItsOwnCallIsHarmless)
{
    static const EditorSession* closing = nullptr;
    static int32_t closeOn = 0;
    for (const CloseFromInsideCase& c : kCloseFromInsideCases) {
        SCOPED_TRACE(c.name);
        EditorSession session;
        ASSERT_EQ(session.openResult, 1);
        closing = &session;
        closeOn = c.closeOn;
        hostCallObserver = [](const RecordedCall& call) {
            if (call.opcode == closeOn && closing != nullptr) {
                const EditorSession* session = closing;
                closing = nullptr;  // once
                session->dispatch(effEditClose);
            }
        };
        session.click(c.x, c.y);
        hostCallObserver = nullptr;
        EXPECT_EQ(closing, nullptr) << "the host was never asked";
        EXPECT_FALSE(IsWindow(session.editor));
        EXPECT_FALSE(editorClassRegistered());
        // The instance goes on, and opens a new editor.
        ASSERT_EQ(session.dispatch(effEditOpen, 0, 0, session.host.hwnd), 1);
        EXPECT_EQ(session.host.editorChildCount(), 1);
        session.editor = session.host.editorChild();
    }
}

TEST(EditorLifecycle, FailedWindowCreationLeavesNothingBehind)
{
    HWND deadParent = nullptr;
    {
        HostWindow gone;
        deadParent = gone.hwnd;
    }
    AEffect* effect = createEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, deadParent, 0.0f), 0);
    EXPECT_FALSE(editorClassRegistered());
    EXPECT_EQ(effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f), 0);

    // With another instance's editor open the class stays for it.
    EditorSession other;
    EXPECT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, deadParent, 0.0f), 0);
    EXPECT_TRUE(editorClassRegistered());
    other.press(800, 420);
    EXPECT_EQ(other.takeCalls().size(), 3u);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

TEST(EditorLifecycle, HostDestroyingItsWindowFirstIsHarmless)
{
    TeardownWatch watch;
    ASSERT_TRUE(TeardownWatch::complete());
    EditorSession session;
    session.press(300, 300);  // a drag is open when the host tears its window down
    DestroyWindow(session.host.hwnd);
    EXPECT_FALSE(IsWindow(session.editor));
    TeardownWatch::events.clear();
    EXPECT_EQ(session.dispatch(effEditClose), 0);
    EXPECT_FALSE(editorClassRegistered());
    expectCalls(session.takeCalls(), { beginEdit(kDepth), endEdit(kDepth) });
    // The close left the dead handle alone: by now it may name another window.
    for (TeardownEvent event : TeardownWatch::events) {
        EXPECT_NE(event, TeardownEvent::KillTimer);
        EXPECT_NE(event, TeardownEvent::DestroyWindow);
    }
}

TEST(EditorLifecycle, TwoInstancesWithEditorsOpenAtOnce)
{
    auto first = std::make_unique<EditorSession>(0, 0);
    EditorSession second(370, 460);
    ASSERT_EQ(first->openResult, 1);
    ASSERT_EQ(second.openResult, 1);

    const Picture firstBefore = capture(first->editor);
    const Picture secondBefore = capture(second.editor);
    first->wheel(200, 300, 480);
    second.wheel(200, 300, -480);
    EXPECT_NEAR(first->parameter(kCentre), 0.6f, 1e-6);
    EXPECT_NEAR(second.parameter(kCentre), 0.4f, 1e-6);
    EXPECT_EQ(first->takeCalls().size(), 3u);
    EXPECT_EQ(second.takeCalls().size(), 3u);
    EXPECT_GT(changedPixels(firstBefore, capture(first->editor), kReadoutLeft, kReadoutTop, kReadoutRight,
                            kReadoutBottom), 0);
    EXPECT_GT(changedPixels(secondBefore, capture(second.editor), kReadoutLeft, kReadoutTop, kReadoutRight,
                            kReadoutBottom), 0);

    first.reset();
    EXPECT_TRUE(editorClassRegistered());
    const Picture before = capture(second.editor);
    second.wheel(200, 300, -480);
    EXPECT_NEAR(second.parameter(kCentre), 0.3f, 1e-6);
    expectCalls(second.takeCalls(), { beginEdit(kCentre), automate(kCentre, 0.3), endEdit(kCentre) });
    EXPECT_GT(changedPixels(before, capture(second.editor), kReadoutLeft, kReadoutTop, kReadoutRight,
                            kReadoutBottom), 0);

    second.close();
    EXPECT_FALSE(editorClassRegistered());
}

TEST(EditorLifecycle, HostChangeShowsWithinTheTimerPeriod)
{
    EditorSession session;
    const Picture before = capture(session.editor);
    pumpMessages(250);
    EXPECT_EQ(changedPixels(before, capture(session.editor, false), 0, 0, kPanelWidth - 1, kPanelHeight - 1), 0);

    // The host's setParameter does not tell the editor; only its timer does.
    session.setParameter(kCentre, 0.9f);
    pumpMessages(150);
    const Picture after = capture(session.editor, false);
    EXPECT_GT(changedPixels(before, after, kReadoutLeft, kReadoutTop, kReadoutRight, kReadoutBottom), 0);
    EXPECT_TRUE(session.takeCalls().empty());
}

TEST(EditorLifecycle, TimerRepaintsOnlyWhileNoDragIsOpen)
{
    EditorSession session;
    pumpMessages();
    ASSERT_FALSE(hasUpdateRegion(session.editor));
    runRepaintTimer(session.editor, 150);
    EXPECT_TRUE(hasUpdateRegion(session.editor));

    session.press(300, 300);  // a drag: its steps repaint, the timer stays out
    pumpMessages();
    ASSERT_FALSE(hasUpdateRegion(session.editor));
    runRepaintTimer(session.editor, 150);
    EXPECT_FALSE(hasUpdateRegion(session.editor));
    session.move(300, 290);
    EXPECT_FALSE(hasUpdateRegion(session.editor));  // the step's own repaint already ran
    session.release(300, 290);
}

TEST(EditorLifecycle, EraseLeavesThePixelsAlone)
{
    EditorSession session;
    const Picture before = capture(session.editor);
    HDC dc = GetDC(session.editor);
    EXPECT_EQ(SendMessageW(session.editor, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    ReleaseDC(session.editor, dc);
    EXPECT_EQ(changedPixels(before, capture(session.editor, false), 0, 0, kPanelWidth - 1, kPanelHeight - 1), 0);
}

TEST(EditorLifecycle, EveryCloseTearsDownInDependencyOrder)
{
    using E = TeardownEvent;
    enum class Closer { EditorClose, SecondOpen, InstanceClose };
    const Closer closers[] = { Closer::EditorClose, Closer::SecondOpen, Closer::InstanceClose };
    for (const Closer closer : closers) {
        SCOPED_TRACE(testing::Message() << "closer " << static_cast<int>(closer));
        TeardownWatch watch;
        ASSERT_TRUE(TeardownWatch::complete());
        EditorSession session;
        HostWindow secondHost(30, 30);
        capture(session.editor);  // the texture exists once the panel was painted
        session.press(kBlendX, 300);
        TeardownWatch::events.clear();

        std::vector<E> expected = { E::KillTimer,       E::EndEdit,      E::DestroyWindow,
                                    E::UnregisterClass, E::DisposeImage, E::GdiplusShutdown };
        switch (closer) {
        case Closer::EditorClose: session.dispatch(effEditClose); break;
        case Closer::SecondOpen:
            session.dispatch(effEditOpen, 0, 0, secondHost.hwnd);
            expected.push_back(E::GdiplusStartup);  // the new editor's own
            break;
        case Closer::InstanceClose: session.close(); break;
        }
        // The painter may hold more than one image; they all go at that point.
        std::vector<E> events = TeardownWatch::events;
        events.erase(std::unique(events.begin(), events.end(),
                                 [](E a, E b) { return a == E::DisposeImage && b == E::DisposeImage; }),
                     events.end());
        EXPECT_EQ(events, expected);
        EXPECT_EQ(TeardownWatch::liveTokens.size(), closer == Closer::SecondOpen ? 1u : 0u);
        EXPECT_EQ(TeardownWatch::unknownShutdowns, 0);
    }
}

TEST(EditorLifecycle, HundredOpenCloseCyclesLeaveNothingBehind)
{
    TeardownWatch watch;
    ASSERT_TRUE(TeardownWatch::complete());
    HostWindow host;
    AEffect* effect = createEffect();
    ASSERT_NE(effect, nullptr);
    // One cycle: open, paint, a little input, close.
    const auto cycle = [&] {
        ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, host.hwnd, 0.0f), 1);
        const HWND editor = host.editorChild();
        RedrawWindow(editor, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        PostMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 300));
        PostMessageW(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 290));
        pumpMessages();
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);  // mid-drag
        pumpMessages();
    };
    // The first cycles load GDI+, fonts and the system's caches for good.
    for (int i = 0; i < 10; ++i) cycle();
    const size_t before = committedBytes();
    for (int i = 0; i < 100; ++i) cycle();
    // The process may hand memory back meanwhile: that is no growth.
    const size_t after = committedBytes();
    const size_t grownBytes = after > before ? after - before : 0;

    EXPECT_EQ(host.editorChildCount(), 0);
    EXPECT_EQ(GetWindow(host.hwnd, GW_CHILD), nullptr);
    EXPECT_FALSE(editorClassRegistered());
    // Measured here: about 50 KB over 100 clean cycles, 2.3 MB when each
    // paint leaks its memory device context, 400 MB when it leaks its bitmap.
    EXPECT_LT(grownBytes, 256u * 1024u) << grownBytes << " bytes more after 100 cycles";
    // GDI+ start-up costs no memory under Wine: its calls are counted instead.
    EXPECT_EQ(std::count(TeardownWatch::events.begin(), TeardownWatch::events.end(), TeardownEvent::GdiplusStartup),
              110);
    EXPECT_TRUE(TeardownWatch::liveTokens.empty());
    EXPECT_EQ(TeardownWatch::unknownShutdowns, 0);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}
