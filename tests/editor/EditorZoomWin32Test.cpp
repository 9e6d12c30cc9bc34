// The Windows editor at other scales than 100%: the host's content scale,
// the size the host is asked for and told, a host that refuses, every
// control where it is drawn at 200% and at its outermost device pixels at
// 200% and 300%, and the right-click menu.

#include "tests/editor/EditorHarness.h"
#include "tests/editor/EditorZoomPresses.h"

#include <algorithm>
#include <cstdlib>

#include "editor/PointerRules.h"
#include "editor/ScaleMenu.h"
#include "plugin/Parameters.h"

namespace {


WindowSize clientSize(HWND window)
{
    RECT rect{};
    if (!GetClientRect(window, &rect)) return { 0, 0 };
    return { rect.right - rect.left, rect.bottom - rect.top };
}

WindowSize reportedSize(const EditorSession& session)
{
    ERect* rect = nullptr;
    if (session.dispatch(effEditGetRect, 0, 0, &rect) != 1 || rect == nullptr) return { 0, 0 };
    return { rect->right - rect->left, rect->bottom - rect->top };
}

struct ResizingHost {
    ResizingHost() { hostAcceptsResize = true; }
    ~ResizingHost() { hostAcceptsResize = false; }
};

// The keys a user presses in the menu, sent from a timer that runs inside
// the menu's own message loop.
int gMenuDowns = 0;
void CALLBACK pressMenuKeys(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    HWND target = GetFocus() != nullptr ? GetFocus() : GetActiveWindow();
    for (int i = 0; i < gMenuDowns; ++i) {
        PostMessageW(target, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(target, WM_KEYUP, VK_DOWN, 0);
    }
    PostMessageW(target, WM_KEYDOWN, gMenuDowns > 0 ? VK_RETURN : VK_ESCAPE, 0);
}

// Right-clicks the panel and picks the item `downs` steps down the menu
// (0: closes it with Escape).
void chooseFromMenu(const EditorSession& session, int downs)
{
    gMenuDowns = downs;
    SetTimer(nullptr, 0, 200, pressMenuKeys);
    session.post(WM_RBUTTONDOWN, MK_RBUTTON, 450, 250);
    session.post(WM_RBUTTONUP, 0, 450, 250);
    pumpMessages(300);
}

// How many pixels of the editor's last column and last row are black, as the
// window is where nothing painted it: none, where the panel reaches the edges.
int unpaintedEdgePixels(HWND editor, WindowSize size)
{
    RedrawWindow(editor, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.width;
    info.bmiHeader.biHeight = -size.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memoryDc = CreateCompatibleDC(nullptr);
    HGDIOBJ kept = SelectObject(memoryDc, dib);
    HDC windowDc = GetDC(editor);
    BitBlt(memoryDc, 0, 0, size.width, size.height, windowDc, 0, 0, SRCCOPY);
    ReleaseDC(editor, windowDc);
    GdiFlush();
    const auto* words = static_cast<const uint32_t*>(bits);
    int unpainted = 0;
    for (int y = 0; y < size.height; ++y) unpainted += (words[y * size.width + size.width - 1] & 0xFFFFFFu) == 0 ? 1 : 0;
    for (int x = 0; x < size.width; ++x) unpainted += (words[(size.height - 1) * size.width + x] & 0xFFFFFFu) == 0 ? 1 : 0;
    SelectObject(memoryDc, kept);
    DeleteDC(memoryDc);
    DeleteObject(dib);
    return unpainted;
}

}  // namespace

TEST(EditorZoom, HostContentScaleResizesTheEditorAndEveryControlIsWhereItIsDrawn)
{
    ResizingHost host;
    EditorSession session(10, 10, 1900, 1200);
    ASSERT_EQ(session.openResult, 1);
    session.takeCalls();

    ASSERT_NO_FATAL_FAILURE(sendContentScaleAndExpectResizeAsk(session, 2.0f, 1800));
    expectSize(clientSize(session.editor), 1800, 1120);
    expectSize(reportedSize(session), 1800, 1120);

    // Every control, pressed at twice the centre of its 100% region.
    pressEveryControlAtTwiceItsSize(session, [&](int x, int y) { session.wheel(x, y, 120); }, [] {});

    // The same hand movement moves a knob as far as at 100%: half as far
    // per window pixel.
    session.setParameter(kBlend, 0.5f);
    session.press(2 * 440, 2 * 300);
    session.move(2 * 440, 2 * 300 - 40);
    session.release(2 * 440, 2 * 300 - 40);
    EXPECT_NEAR(session.parameter(kBlend), 0.5 + 40 * dragStepPerPixel(session.appearance(), false) / 2.0, 1e-6);
}

// The outermost device pixels of every control at whole scales above 1: the
// first and last pixel the control covers on each side act on it, and the
// pixel beyond each does not.
TEST(EditorZoom, EveryControlsOutermostPixelsAtTwoAndThreeTimes)
{
    const int scales[] = { 2, 3 };
    for (const int s : scales) {
        SCOPED_TRACE(testing::Message() << "scale " << s);
        ResizingHost host;
        EditorSession session(0, 0, 900 * s + 20, 560 * s + 20);
        ASSERT_EQ(session.openResult, 1);
        session.takeCalls();
        ASSERT_NO_FATAL_FAILURE(sendContentScaleAndExpectResizeAsk(session, static_cast<float>(s), 900 * s));
        expectSize(clientSize(session.editor), 900 * s, 560 * s);
        pressEveryControlsOutermostPixels(session, s, [&](const HitRegion&) { return session.takeCalls(); });
    }
}

TEST(EditorZoom, HostThatRefusesKeepsTheOldSize)
{
    EditorSession session(10, 10, 1900, 1200);
    ASSERT_EQ(session.openResult, 1);
    session.takeCalls();
    ASSERT_NO_FATAL_FAILURE(sendContentScaleAndExpectResizeAsk(session, 1.5f, 1350));
    expectSize(clientSize(session.editor), 900, 560);
    expectSize(reportedSize(session), 900, 560);
    session.click(100, 410);
    expectCalls(session.takeCalls(), { beginEdit(kMode), automate(kMode, 0.0), endEdit(kMode) });
    EXPECT_EQ(session.dispatch(effVendorSpecific, kContentScaleIndex, 0, nullptr, 2.0f), 0);
    EXPECT_EQ(session.dispatch(effVendorSpecific, kContentScaleIndex, kContentScaleValue, nullptr, -1.0f), 0);
    EXPECT_TRUE(session.takeCalls().empty());
}

TEST(EditorZoom, RightClickMenuSetsTheScaleAndFollowsTheDisplayAgain)
{
    ResizingHost host;
    EditorSession session(10, 10, 1900, 1200);
    ASSERT_EQ(session.openResult, 1);
    session.takeCalls();

    chooseFromMenu(session, 3);  // 100%, 125%, 150%
    expectSize(clientSize(session.editor), 1350, 840);
    expectSize(reportedSize(session), 1350, 840);
    // The menu's choice wins over the host's content scale.
    session.dispatch(effVendorSpecific, kContentScaleIndex, kContentScaleValue, nullptr, 2.0f);
    expectSize(clientSize(session.editor), 1350, 840);
    // Escape chooses nothing.
    chooseFromMenu(session, 0);
    expectSize(clientSize(session.editor), 1350, 840);
    // "Follow the display": the host's scale, which stands for it.
    chooseFromMenu(session, kScaleMenuItemCount);
    expectSize(clientSize(session.editor), 1800, 1120);
}

// Where 900 x s or 560 x s is not whole, the window, effEditGetRect and the
// painted panel agree on the rounded size, to the last row and column. A
// host's scale reaches the plug-in as a float: 1.15f times 900 is just under
// 1035.
TEST(EditorZoom, SidesThatAreNotWholeAreRoundedAndPaintedToTheEdge)
{
    struct Case { float hostScale; int width, height; };
    const Case cases[] = { { 1.15f, 1035, 644 }, { 2.3f, 2070, 1288 }, { 1.1f, 990, 616 }, { 4.0f / 3.0f, 1200, 747 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "host scale " << c.hostScale);
        ResizingHost host;
        EditorSession session(0, 0, 2880, 1800);
        ASSERT_EQ(session.openResult, 1);
        session.takeCalls();
        ASSERT_NO_FATAL_FAILURE(sendContentScaleAndExpectResizeAsk(session, c.hostScale, c.width));
        const WindowSize size = clientSize(session.editor);
        expectSize(size, c.width, c.height);
        expectSize(reportedSize(session), c.width, c.height);
        EXPECT_EQ(unpaintedEdgePixels(session.editor, size), 0);
    }
}

// Every item of the menu, each chosen where the one before left the editor,
// so that every row changes the size: 100% after 300%, and following the
// display (the host's 200% here) after 250%.
TEST(EditorZoom, EveryMenuItemSetsItsScale)
{
    struct Case { int32_t item; int width, height; };
    const Case cases[] = {
        { 6, 2700, 1680 }, { 0, 900, 560 },   { 1, 1125, 700 },  { 2, 1350, 840 },
        { 3, 1575, 980 },  { 4, 1800, 1120 }, { 5, 2250, 1400 }, { kFollowDisplayItem, 1800, 1120 },
    };
    ResizingHost host;
    EditorSession session(0, 0, 2880, 1800);
    ASSERT_EQ(session.openResult, 1);
    session.dispatch(effVendorSpecific, kContentScaleIndex, kContentScaleValue, nullptr, 2.0f);
    pumpMessages();
    session.takeCalls();
    for (const Case& c : cases) {
        SCOPED_TRACE(kScaleMenuItems[c.item].label);
        chooseFromMenu(session, c.item + 1);
        expectSize(clientSize(session.editor), c.width, c.height);
        expectSize(reportedSize(session), c.width, c.height);
        const std::vector<RecordedCall> calls = session.takeCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].opcode, audioMasterSizeWindow);
        EXPECT_EQ(calls[0].index, c.width);
    }
}

// Run by tests/editor/display-dpi.sh in a Wine prefix whose display is set to
// the DPI in TAMAROK_DISPLAY_DPI; skipped elsewhere.
TEST(EditorZoom, OpensAtTheDisplaysDpi)
{
    const char* dpiText = std::getenv("TAMAROK_DISPLAY_DPI");
    if (dpiText == nullptr) GTEST_SKIP() << "no display DPI set for this run";
    const double scale = std::atof(dpiText) / 96.0;
    const int width = static_cast<int>(900 * scale + 0.5);
    const int height = static_cast<int>(560 * scale + 0.5);

    // A host sizes its window from the answer it gets before the first open.
    AEffect* unopened = createEffect();
    ASSERT_NE(unopened, nullptr);
    ERect* rect = nullptr;
    EXPECT_EQ(unopened->dispatcher(unopened, effEditGetRect, 0, 0, &rect, 0.0f), 1);
    ASSERT_NE(rect, nullptr);
    expectSize({ rect->right - rect->left, rect->bottom - rect->top }, width, height);
    unopened->dispatcher(unopened, effClose, 0, 0, nullptr, 0.0f);

    ResizingHost host;
    EditorSession session(10, 10, 1900, 1200);
    ASSERT_EQ(session.openResult, 1);
    expectSize(clientSize(session.editor), width, height);
    expectSize(reportedSize(session), width, height);
    // Closed, the editor would open at the display's scale again.
    session.dispatch(effEditClose);
    expectSize(reportedSize(session), width, height);
}
