#pragma once
// What the Linux editor's zoom tests share: the sizes the window has and the
// editor reports, a host that agrees to be resized, and the right-click menu.

#include <gtest/gtest.h>

// Before X11's headers, whose None would meet the control kinds' own.
#include "editor/HitRegions.h"
#include "editor/ScaleMenu.h"
#include "tests/editor/EditorHarnessX11.h"

#include <X11/Xatom.h>

inline WindowSize windowSize(Window window)
{
    XWindowAttributes attributes{};
    if (window == 0 || XGetWindowAttributes(testDisplay(), window, &attributes) == 0) return { 0, 0 };
    return { attributes.width, attributes.height };
}

inline WindowSize reportedSize(const EditorSession& session)
{
    ERect* rect = nullptr;
    if (session.dispatch(effEditGetRect, 0, 0, &rect) != 1 || rect == nullptr) return { 0, 0 };
    return { rect->right - rect->left, rect->bottom - rect->top };
}

// Waits until the editor's window has the size, or a while has passed.
inline WindowSize waitForWindowSize(const EditorSession& session, int width)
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
inline Window openMenu(const EditorSession& session)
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
inline void chooseFromMenu(const EditorSession& session, int32_t item, double scale)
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
