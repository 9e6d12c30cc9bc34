// The window side of the editor: class, window, timer, message dispatch and
// the double-buffered paint.

#include "editor/EditorWindow.h"

#include "editor/PointerRules.h"
#include "plugin/ModuleHandle.h"
#include "plugin/PluginInstance.h"

namespace {

HINSTANCE editorModule()
{
    return static_cast<HINSTANCE>(moduleHandle());
}

}  // namespace

bool EditorWindow::open(HWND parent)
{
    if (!parent || window) return false;

    WNDCLASSW windowClass{};
    windowClass.style = CS_DBLCLKS;  // the knobs reset on a double click
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = editorModule();
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kEditorClassName;
    // Fails while another editor of this module holds the class; that one serves.
    RegisterClassW(&windowClass);

    window = CreateWindowExW(0, kEditorClassName, kEditorTitle, WS_CHILD | WS_VISIBLE, 0, 0, kEditorWidth,
                             kEditorHeight, parent, nullptr, editorModule(), this);
    if (window) SetTimer(window, kRepaintTimerId, kRepaintPeriodMs, nullptr);
    return window != nullptr;
}

LRESULT CALLBACK EditorWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* editor = reinterpret_cast<EditorWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        editor = static_cast<EditorWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(editor));
    }
    if (editor) return editor->handleMessage(hwnd, message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT EditorWindow::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const PackedPoint point = unpackPoint(lParam);
    switch (message) {
    case WM_PAINT: paint(); return 0;
    // The paint covers every pixel, so an erase would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_TIMER:
        // During a drag every step repaints by itself.
        if (dragIndex < 0) repaintLater();
        return 0;
    case WM_LBUTTONDOWN: press(point.x, point.y); return 0;
    case WM_MOUSEMOVE: dragStep(point.y, (wParam & MK_SHIFT) != 0); return 0;
    case WM_LBUTTONUP: endDrag(); return 0;
    case WM_CAPTURECHANGED: captureLost(); return 0;
    case WM_LBUTTONDBLCLK: doubleClick(point.x, point.y); return 0;
    case WM_MOUSEWHEEL: wheel({ point.x, point.y }, unpackWheelDelta(wParam)); return 0;
    case WM_NCDESTROY:
        // Some hosts destroy their window, and ours with it, before they close
        // the editor. End an open gesture now, while the host still hears it,
        // and forget the handle, so that the close never reaches a window that
        // has since been given the same handle.
        endDrag();
        window = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void EditorWindow::paint()
{
    PAINTSTRUCT ps;
    HDC windowDc = BeginPaint(window, &ps);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, kEditorWidth, kEditorHeight);
    HGDIOBJ keptBitmap = SelectObject(memoryDc, bitmap);

    double values[kParameterCount];
    for (int32_t i = 0; i < kParameterCount; ++i) values[i] = owner->params[i].load(std::memory_order_relaxed);
    painter.paint(memoryDc, owner->appearance.load(), values, owner->displayPosition.load(std::memory_order_relaxed));

    // The whole panel reaches the screen in one copy: nothing half-drawn shows.
    BitBlt(windowDc, 0, 0, kEditorWidth, kEditorHeight, memoryDc, 0, 0, SRCCOPY);

    SelectObject(memoryDc, keptBitmap);
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    EndPaint(window, &ps);
}

void EditorWindow::repaintLater()
{
    InvalidateRect(window, nullptr, FALSE);
}

void EditorWindow::tellHost(int32_t opcode, int32_t index, float opt)
{
    if (const audioMasterCallback host = owner->hostCallback) host(&owner->effect, opcode, index, 0, nullptr, opt);
}

void EditorWindow::setParameterFromEditor(int32_t index, double value)
{
    tellHost(audioMasterBeginEdit, index, 0.0f);
    const double v = sanitizeParameter(index, value);
    owner->params[index].store(v, std::memory_order_relaxed);
    tellHost(audioMasterAutomate, index, static_cast<float>(v));
    repaintLater();
    tellHost(audioMasterEndEdit, index, 0.0f);
}
