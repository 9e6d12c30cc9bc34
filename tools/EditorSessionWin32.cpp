#include "tools/EditorSession.h"

#ifndef NOMINMAX
#define NOMINMAX  // MSVC's <windows.h> would otherwise make min and max macros
#endif
#include <windows.h>

namespace {

constexpr wchar_t kFrameClassName[] = L"TamarokHostEditorFrame";

// The window the plug-in's editor lives in. It stays on top and never takes
// the focus: the picture is read back from the screen, and the user's work
// goes on undisturbed.
struct EditorFrame {
    HWND window = nullptr;

    bool create(int width, int height)
    {
        WNDCLASSW frameClass{};
        frameClass.lpfnWndProc = DefWindowProcW;
        frameClass.hInstance = GetModuleHandleW(nullptr);
        frameClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        frameClass.lpszClassName = kFrameClassName;
        RegisterClassW(&frameClass);
        window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kFrameClassName,
                                 L"tamarok-host editor", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        if (window) ShowWindow(window, SW_SHOWNOACTIVATE);
        return window != nullptr;
    }
    EditorFrame() = default;
    EditorFrame(const EditorFrame&) = delete;
    EditorFrame& operator=(const EditorFrame&) = delete;
    ~EditorFrame()
    {
        if (window) DestroyWindow(window);
        UnregisterClassW(kFrameClassName, GetModuleHandleW(nullptr));
    }
};

// Runs the window messages waiting now, then all of them, the editor's
// timers among them, for a while. Timers stay out of the first part: a paint
// can take as long as a timer's period, and the queue would never run dry.
void runMessages(DWORD ms)
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
           PeekMessageW(&msg, nullptr, WM_TIMER + 1, 0xFFFF, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    const DWORD start = GetTickCount();
    for (DWORD elapsed = 0; elapsed < ms; elapsed = GetTickCount() - start) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
        }
    }
}

// What the window shows, after a full paint: width x height words, top row first.
std::vector<uint32_t> capturePixels(HWND window, int width, int height)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib) return {};
    HDC memoryDc = CreateCompatibleDC(nullptr);
    HGDIOBJ kept = SelectObject(memoryDc, dib);
    HDC windowDc = GetDC(window);
    BitBlt(memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
    ReleaseDC(window, windowDc);
    GdiFlush();
    const auto* words = static_cast<const uint32_t*>(bits);
    std::vector<uint32_t> pixels(words, words + static_cast<size_t>(width) * static_cast<size_t>(height));
    SelectObject(memoryDc, kept);
    DeleteDC(memoryDc);
    DeleteObject(dib);
    return pixels;
}

}  // namespace

bool runEditorSession(const PluginHost& host, const std::string& pluginPath, const EditorSession& session,
                      std::vector<uint32_t>& pixels, std::string& error)
{
    EditorFrame frame;
    if (!frame.create(session.width, session.height)) {
        error = "cannot make a window for the editor";
        return false;
    }
    if (host.dispatch(effEditOpen, 0, 0, frame.window) == 0) {
        error = pluginPath + ": opened no editor";
        return false;
    }
    const HWND editor = GetWindow(frame.window, GW_CHILD);
    if (!editor) {
        host.dispatch(effEditClose);
        error = pluginPath + ": opened no editor window";
        return false;
    }

    if (session.click) {
        PostMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(session.clickX, session.clickY));
        PostMessageW(editor, WM_LBUTTONUP, 0, MAKELPARAM(session.clickX, session.clickY));
    }
    runMessages(session.waitMs);
    pixels = capturePixels(editor, session.width, session.height);
    host.dispatch(effEditClose);
    return true;
}
