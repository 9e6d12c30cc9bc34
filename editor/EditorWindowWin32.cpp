// The editor on Windows: a child window of a registered class, a window
// timer, mouse capture, and the double-buffered paint through GDI and GDI+.
// Teardown runs strictly in reverse of what depends on what: the window goes
// before the class and the painter, every GDI+ object before GDI+ itself.

#include <windows.h>

#include <gdiplus.h>

#include <new>

#include "editor/EditorWindow.h"
#include "editor/PointerRules.h"
#include "editor/ScaleMenu.h"
#include "plugin/ModuleHandle.h"
#include "plugin/PluginInstance.h"

namespace {

constexpr wchar_t kEditorClassName[] = L"Tamarok84Editor_vst2";
constexpr wchar_t kEditorTitle[] = L"Tamarok84";
constexpr UINT_PTR kRepaintTimerId = 1;
constexpr UINT kFirstScaleCommand = 1;  // the zoom menu's items are commands 1 to 8

// Sent to child windows of per-monitor aware hosts when the window they sit
// in moves to a display of another DPI (Windows 10, 1703 and later).
constexpr UINT kDpiChangedAfterParent = 0x02E3;  // WM_DPICHANGED_AFTERPARENT

// The DPI of a window's display, where Windows can tell (GetDpiForWindow is
// looked up, so the DLL still loads on systems without it), else the
// screen's.
double dpiOfWindow(HWND window)
{
    using DpiForWindow = UINT(WINAPI*)(HWND);
    static const auto dpiForWindow = reinterpret_cast<DpiForWindow>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (dpiForWindow != nullptr && window != nullptr) {
        const UINT dpi = dpiForWindow(window);
        if (dpi != 0) return dpi;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kUnscaledDpi;
}

HINSTANCE editorModule()
{
    return static_cast<HINSTANCE>(moduleHandle());
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace

struct NativeWindow {
    HWND window = nullptr;
    // Each editor starts GDI+ for itself, so editors of several instances
    // come and go independently. 0: not started, and the painter draws
    // nothing.
    ULONG_PTR gdiplusToken = 0;
    // Messages being handled now: more than one when a host call made from
    // a handler lets the host pump messages.
    int32_t messageDepth = 0;
};

namespace {

// The zoom menu where the right button went up; the choice applies at once.
void showScaleMenu(EditorWindow& editor, HWND window, int32_t x, int32_t y)
{
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return;
    const int32_t ticked = tickedScaleMenuItem(editor.owner->scaleSources.user);
    for (int32_t item = 0; item < kScaleMenuItemCount; ++item) {
        if (item == kFollowDisplayItem) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        wchar_t label[32] = {};
        MultiByteToWideChar(CP_UTF8, 0, kScaleMenuItems[item].label, -1, label, 31);
        AppendMenuW(menu, MF_STRING | (item == ticked ? MF_CHECKED : 0u), kFirstScaleCommand + item, label);
    }
    POINT screen{ x, y };
    ClientToScreen(window, &screen);
    const auto command = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0, window, nullptr));
    DestroyMenu(menu);
    if (command >= kFirstScaleCommand && command < kFirstScaleCommand + kScaleMenuItemCount)
        editor.chooseScale(kScaleMenuItems[command - kFirstScaleCommand].scale);
}

}  // namespace

namespace {

// Registers the class, creates the child window and starts the repaint
// timer; true when the window exists.
bool createWindow(EditorWindow& editor, HWND parent)
{
    WNDCLASSW windowClass{};
    windowClass.style = CS_DBLCLKS;  // the knobs reset on a double click
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = editorModule();
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kEditorClassName;
    // Fails while another editor of this module holds the class; that one serves.
    RegisterClassW(&windowClass);

    const EditorSize size = editorSizeAt(editor.scale);
    const HWND window = CreateWindowExW(0, kEditorClassName, kEditorTitle, WS_CHILD | WS_VISIBLE, 0, 0, size.width,
                                        size.height, parent, nullptr, editorModule(), &editor);
    editor.native->window = window;
    if (window) SetTimer(window, kRepaintTimerId, kRepaintPeriodMs, nullptr);
    return window != nullptr;
}

void paint(EditorWindow& editor, HWND window)
{
    PAINTSTRUCT ps;
    HDC windowDc = BeginPaint(window, &ps);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    const EditorSize size = editorSizeAt(editor.scale);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, size.width, size.height);
    HGDIOBJ keptBitmap = SelectObject(memoryDc, bitmap);

    editor.paintPanel(CanvasTarget{ memoryDc });

    // The whole panel reaches the screen in one copy: nothing half-drawn shows.
    BitBlt(windowDc, 0, 0, size.width, size.height, memoryDc, 0, 0, SRCCOPY);

    SelectObject(memoryDc, keptBitmap);
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    EndPaint(window, &ps);
}

LRESULT handleMessage(EditorWindow& editor, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const PackedPoint point = unpackPoint(lParam);
    switch (message) {
    case WM_PAINT: paint(editor, hwnd); return 0;
    // The paint covers every pixel, so an erase would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_TIMER:
        // During a drag every step repaints by itself.
        if (editor.dragIndex < 0) editor.repaintLater();
        return 0;
    case WM_LBUTTONDOWN: editor.press(point.x, point.y); return 0;
    case WM_MOUSEMOVE: editor.dragStep(point.y, (wParam & MK_SHIFT) != 0); return 0;
    case WM_LBUTTONUP: editor.endDrag(); return 0;
    case WM_CAPTURECHANGED: editor.captureLost(); return 0;
    case WM_LBUTTONDBLCLK: editor.doubleClick(point.x, point.y); return 0;
    case WM_RBUTTONUP: showScaleMenu(editor, hwnd, point.x, point.y); return 0;
    case WM_DPICHANGED:
    case kDpiChangedAfterParent:
        editor.owner->scaleSources.display = scaleFromDpi(dpiOfWindow(GetParent(hwnd)));
        editor.followScale();
        return 0;
    case WM_MOUSEWHEEL: {
        // The wheel's point is on the screen.
        POINT client{ point.x, point.y };
        ScreenToClient(hwnd, &client);
        editor.wheel(client.x, client.y, unpackWheelDelta(wParam));
        return 0;
    }
    case WM_NCDESTROY:
        // Some hosts destroy their window, and ours with it, before they close
        // the editor. End an open gesture now, while the host still hears it,
        // and forget the handle, so that the close never reaches a window that
        // has since been given the same handle.
        editor.endDrag();
        editor.native->window = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void destroyEditor(EditorWindow* open);

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* editor = reinterpret_cast<EditorWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        editor = static_cast<EditorWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // The handle is known from the first message on, before CreateWindowExW returns.
        editor->native->window = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(editor));
    }
    if (!editor) return DefWindowProcW(hwnd, message, wParam, lParam);

    ++editor->native->messageDepth;
    const LRESULT result = handleMessage(*editor, hwnd, message, wParam, lParam);
    // The host closed the editor from inside a call this message made: now
    // that no handler of ours is running any more, it goes.
    if (--editor->native->messageDepth == 0 && editor->closeRequested) {
        editor->closeRequested = false;  // the teardown's own messages come through here too
        editor->owner->closingEditor = nullptr;
        destroyEditor(editor);
    }
    return result;
}

// Everything the editor holds, in the order GDI+ needs.
void destroyEditor(EditorWindow* open)
{
    NativeWindow* native = open->native;
    if (native->window) {
        KillTimer(native->window, kRepaintTimerId);
        open->endDrag();
        DestroyWindow(native->window);
        native->window = nullptr;
    }
    // Fails, harmlessly, while another instance's editor window still uses the class.
    UnregisterClassW(kEditorClassName, editorModule());

    open->painter.disposeTexture();
    if (native->gdiplusToken != 0) Gdiplus::GdiplusShutdown(native->gdiplusToken);
    open->painter.releasePixels();

    delete native;
    delete open;
}

}  // namespace

void EditorWindow::repaintLater()
{
    InvalidateRect(native->window, nullptr, FALSE);
}

void EditorWindow::resizeWindow(EditorSize size)
{
    if (native->window)
        SetWindowPos(native->window, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void followEditorScale(PluginInstance& instance)
{
    if (instance.editor != nullptr) instance.editor->followScale();
}

double displayScaleBeforeOpen()
{
    return scaleFromDpi(dpiOfWindow(nullptr));
}

void EditorWindow::capturePointer()
{
    SetCapture(native->window);
}

void EditorWindow::releasePointer()
{
    if (GetCapture() == native->window) ReleaseCapture();
}

bool openEditor(PluginInstance& instance, void* parentWindow)
{
    if (!parentWindow) return false;
    instance.closeEditor();

    auto* editor = new (std::nothrow) EditorWindow{};
    auto* native = new (std::nothrow) NativeWindow{};
    if (!editor || !native) {
        delete editor;
        delete native;
        instance.editor = nullptr;
        return false;
    }
    editor->owner = &instance;
    editor->native = native;
    // A failed start leaves the token 0 and the painter draws nothing.
    Gdiplus::GdiplusStartupInput startupInput;
    Gdiplus::GdiplusStartup(&native->gdiplusToken, &startupInput, nullptr);
    instance.editor = editor;

    // At the size the host was last told; then at the display's scale, if
    // the host agrees to the size that makes.
    editor->scale = effectiveScale(instance.scaleSources);
    editor->painter.setScale(editor->scale);
    if (createWindow(*editor, static_cast<HWND>(parentWindow))) {
        instance.scaleSources.display = scaleFromDpi(dpiOfWindow(static_cast<HWND>(parentWindow)));
        editor->followScale();
        return true;
    }
    instance.closeEditor();
    return false;
}

void PluginInstance::closeEditor()
{
    if (EditorWindow* closing = closingEditor) {
        closingEditor = nullptr;
        destroyEditor(closing);
    }
    EditorWindow* open = editor;
    if (!open) return;
    editor = nullptr;
    // Called from inside a message handler of the editor's own (a host
    // answering the editor's call by closing it): the handler still uses
    // the editor, so the window procedure takes it down when it returns.
    if (open->native->messageDepth > 0) {
        open->closeRequested = true;
        closingEditor = open;
        return;
    }
    destroyEditor(open);
}
