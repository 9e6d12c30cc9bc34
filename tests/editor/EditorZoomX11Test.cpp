// The Linux editor at other scales than 100%: where the scale comes from
// (the host's content scale, the right-click menu, the desktop's Xft.dpi),
// the size the host is asked for and told, a host that refuses, and every
// control pressed where it is drawn at 200%.

#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <cstring>

// Before X11's headers, whose None would meet the control kinds' own.
#include "editor/HitRegions.h"
#include "editor/PointerRules.h"
#include "editor/ScaleMenu.h"
#include "plugin/Parameters.h"
#include "tests/editor/EditorHarnessX11.h"
#include "tests/editor/EditorZoomPresses.h"

namespace {


WindowSize windowSize(Window window)
{
    XWindowAttributes attributes{};
    if (window == 0 || XGetWindowAttributes(testDisplay(), window, &attributes) == 0) return { 0, 0 };
    return { attributes.width, attributes.height };
}

WindowSize reportedSize(const EditorSession& session)
{
    ERect* rect = nullptr;
    if (session.dispatch(effEditGetRect, 0, 0, &rect) != 1 || rect == nullptr) return { 0, 0 };
    return { rect->right - rect->left, rect->bottom - rect->top };
}

// Waits until the editor's window has the size, or a while has passed.
WindowSize waitForWindowSize(const EditorSession& session, int width)
{
    const auto start = std::chrono::steady_clock::now();
    WindowSize size = windowSize(session.host.editorChild());
    while (size.width != width && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        size = windowSize(session.host.editorChild());
    }
    return size;
}

// A host that agrees to every size it is asked for, for one test.
struct ResizingHost {
    ResizingHost() { hostAcceptsResize = true; }
    ~ResizingHost() { hostAcceptsResize = false; }
};

// The one override-redirect window on the screen besides the test's host
// windows: the editor's zoom menu, or 0.
Window openMenu(const EditorSession& session)
{
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        for (Window child : childrenOf(DefaultRootWindow(testDisplay()))) {
            XWindowAttributes attributes{};
            if (child == session.host.window || XGetWindowAttributes(testDisplay(), child, &attributes) == 0) continue;
            if (attributes.override_redirect && attributes.map_state == IsViewable && attributes.width < 600) return child;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// Right-clicks the panel and picks a menu item.
void chooseFromMenu(const EditorSession& session, int32_t item, double scale)
{
    session.moveTo(450, 250);
    session.button(Button3, true);
    session.button(Button3, false);
    const Window menu = openMenu(session);
    ASSERT_NE(menu, 0u) << "no menu";
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(testDisplay(), menu, DefaultRootWindow(testDisplay()), static_cast<int>(30 * scale),
                          scaleMenuItemTop(item, scale) + static_cast<int>(kScaleMenuItemHeight * scale / 2), &x, &y,
                          &child);
    XTestFakeMotionEvent(testDisplay(), DefaultScreen(testDisplay()), x, y, CurrentTime);
    session.button(Button1, true);
    session.button(Button1, false);
}

}  // namespace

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

TEST(EditorZoomX11, OpensAtTheDesktopsScale)
{
    ResizingHost host;
    Display* display = testDisplay();
    const Atom resourceManager = XInternAtom(display, "RESOURCE_MANAGER", False);
    const char resources[] = "Xft.dpi:\t144\n";
    XChangeProperty(display, DefaultRootWindow(display), resourceManager, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources), static_cast<int>(std::strlen(resources)));
    XSync(display, False);
    {
        EditorSession session(10, 10, 1900, 1200);
        ASSERT_EQ(session.openResult, 1);
        expectSize(waitForWindowSize(session, 1350), 1350, 840);
        expectSize(reportedSize(session), 1350, 840);
        settle();
        session.takeCalls();
        session.click(460 * 3 / 2, 410 * 3 / 2);  // RANGE at 150%
        expectCalls(session, { beginEdit(kRange), automate(kRange, 1.0), endEdit(kRange) });
        // Closed, the editor would open at the desktop's scale again.
        session.dispatch(effEditClose);
        expectSize(reportedSize(session), 1350, 840);
    }
    XDeleteProperty(display, DefaultRootWindow(display), resourceManager);
    XSync(display, False);
}
