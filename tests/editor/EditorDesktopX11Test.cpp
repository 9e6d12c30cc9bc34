// The Linux editor and what the desktop says through the root window's X
// resources: its Xft.dpi and its double-click time. These tests change
// those resources for the whole display, so ctest runs each of them on an X
// display of its own (tests/support/own-display.sh); tests on the common
// display never see the change.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

// Before X11's headers, whose None would meet the control kinds' own.
#include "plugin/Parameters.h"
#include "tests/editor/EditorZoomHarnessX11.h"
#include "tests/editor/EditorZoomPresses.h"

namespace {

// The desktop's resources as a desktop session sets them; null removes them.
void setDesktopResources(const char* resources)
{
    Display* display = testDisplay();
    const Atom resourceManager = XInternAtom(display, "RESOURCE_MANAGER", False);
    if (resources != nullptr) {
        XChangeProperty(display, DefaultRootWindow(display), resourceManager, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources), static_cast<int>(std::strlen(resources)));
    } else {
        XDeleteProperty(display, DefaultRootWindow(display), resourceManager);
    }
    XSync(display, False);
}

struct DesktopResources {
    explicit DesktopResources(const char* resources) { setDesktopResources(resources); }
    ~DesktopResources() { setDesktopResources(nullptr); }
};

// The pixels of one row or column of a window, as 0xRRGGBB.
std::vector<unsigned long> pixelsOf(Window window, int x, int y, int width, int height)
{
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(testDisplay(), window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) pixels.push_back(XGetPixel(image, i, j) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
}

// How many pixels of the editor's last column and last row still show the
// host window's black behind it: none, where the panel reaches the edges.
int unpaintedEdgePixels(const EditorSession& session, WindowSize size)
{
    const Window editor = session.host.editorChild();
    int unpainted = 0;
    for (unsigned long pixel : pixelsOf(editor, size.width - 1, 0, 1, size.height)) unpainted += pixel == 0 ? 1 : 0;
    for (unsigned long pixel : pixelsOf(editor, 0, size.height - 1, size.width, 1)) unpainted += pixel == 0 ? 1 : 0;
    return unpainted;
}

// The same once the editor has painted at its new size: its thread paints
// on its own time, slower under the sanitizers, so the edges are read until
// they show the panel or a generous while has passed.
int unpaintedEdgePixelsAfterThePaint(const EditorSession& session, WindowSize size)
{
    const auto start = std::chrono::steady_clock::now();
    int unpainted = unpaintedEdgePixels(session, size);
    while (unpainted != 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        unpainted = unpaintedEdgePixels(session, size);
    }
    return unpainted;
}

}  // namespace

TEST(EditorZoomX11, OpensAtTheDesktopsScale)
{
    ResizingHost host;
    const DesktopResources desktop("Xft.dpi:\t144\n");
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

// A host sizes its window from effEditGetRect before it opens the editor:
// the answer must already be the size the editor opens at.
TEST(EditorZoomX11, SizeAskedBeforeTheFirstOpenIsTheDesktops)
{
    struct Case { const char* resources; int width, height; };
    const Case cases[] = {
        { nullptr, 900, 560 },                 // no resources: 100%
        { "Xft.dpi:\t96\n", 900, 560 },
        { "Xft.dpi:\t144\n", 1350, 840 },
        { "Xft.dpi:\t128\n", 1200, 747 },      // 4/3: 746.67 rounded
        { "Xft.dpi:\t100\n", 938, 583 },       // 937.5 and 583.33
        { "Xft.dpi:\t192\n", 1800, 1120 },
        { "Xft.dpi:\t48\n", 900, 560 },        // below 100%: 100%
        { "Xft.dpi:\t384\n", 2700, 1680 },     // above 300%: 300%
        { "Xft.dpi:\tbig\n", 900, 560 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resources != nullptr ? c.resources : "no resources");
        const DesktopResources desktop(c.resources);
        AEffect* effect = createEffect();
        ASSERT_NE(effect, nullptr);
        ERect* rect = nullptr;
        ASSERT_EQ(effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f), 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->left, 0);
        EXPECT_EQ(rect->top, 0);
        EXPECT_EQ(rect->right, c.width);
        EXPECT_EQ(rect->bottom, c.height);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
}

// Where 900 x s or 560 x s is not whole, the window, effEditGetRect and the
// painted panel agree on the rounded size, to the last row and column. A
// host's scale reaches the plug-in as a float: 1.15f times 900 is just under
// 1035.
TEST(EditorZoomX11, SidesThatAreNotWholeAreRoundedAndPaintedToTheEdge)
{
    struct Case { const char* resources; float hostScale; int width, height; };
    const Case cases[] = {
        { "Xft.dpi:\t128\n", 0.0f, 1200, 747 },
        { "Xft.dpi:\t100\n", 0.0f, 938, 583 },
        { "Xft.dpi:\t250\n", 0.0f, 2344, 1458 },  // 2343.75 and 1458.33
        { nullptr, 1.15f, 1035, 644 },
        { nullptr, 2.3f, 2070, 1288 },
        { nullptr, 1.1f, 990, 616 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.resources != nullptr ? c.resources : "") << " host scale " << c.hostScale);
        ResizingHost host;
        const DesktopResources desktop(c.resources);
        EditorSession session(0, 0, 2880, 1800);
        ASSERT_EQ(session.openResult, 1);
        if (c.hostScale != 0.0f) {
            settle();
            session.takeCalls();
            ASSERT_NO_FATAL_FAILURE(sendContentScaleAndExpectResizeAsk(session, c.hostScale, c.width));
        }
        const WindowSize size = waitForWindowSize(session, c.width);
        expectSize(size, c.width, c.height);
        expectSize(reportedSize(session), c.width, c.height);
        EXPECT_EQ(unpaintedEdgePixelsAfterThePaint(session, size), 0);
    }
}

// The double-click time is the desktop's X resource, read when the editor
// opens, or 400 ms where there is none that makes sense.
TEST(EditorX11, DoubleClickTimeComesFromTheDesktop)
{
    struct Case { const char* resources; int gapMs; bool doubleClick; };
    const Case cases[] = {
        { "*multiClickTime:\t900\n", 600, true },
        { "*multiClickTime:\t250\n", 320, false },
        { "Xft.dpi:\t96\n*multiClickTime:\tnonsense\n", 250, true },  // the default, 400 ms
        { nullptr, 600, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resources != nullptr ? c.resources : "no resources");
        const DesktopResources desktop(c.resources);
        EditorSession session;
        ASSERT_EQ(session.openResult, 1);
        session.wheel(800, 300, -10);  // OUTPUT away from its default
        session.waitForCalls(30);
        session.takeCalls();
        session.click(800, 300);
        std::this_thread::sleep_for(std::chrono::milliseconds(c.gapMs));
        session.click(800, 300);
        if (c.doubleClick) {
            expectCalls(session, { beginEdit(kOutput), endEdit(kOutput), beginEdit(kOutput), automate(kOutput, 0.8),
                                   endEdit(kOutput) });
        } else {
            expectCalls(session, { beginEdit(kOutput), endEdit(kOutput), beginEdit(kOutput), endEdit(kOutput) });
        }
    }
}
