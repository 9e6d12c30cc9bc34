#pragma once
// A host for editor tests: it loads Tamarok84.dll from the folder the test
// runs in, makes instances through VSTPluginMain with a recording callback,
// gives each editor a window of its own to live in, and works the editor
// with real window messages on this thread, as a host's user-interface
// thread would.

#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plugin/StateChunk.h"
#include "plugin/VstAbi.h"
#include "tests/editor/EditorExpectations.h"

inline constexpr wchar_t kEditorClass[] = L"Tamarok84Editor_vst2";

// What the process has committed: an editor opened and closed many times must
// not leave it growing.
inline size_t committedBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

// The callback has no user pointer, so the record is one per process; every
// editor test runs on its one thread.
inline std::vector<RecordedCall>& recordedCalls()
{
    static std::vector<RecordedCall> calls;
    return calls;
}

// Called with each recorded call as it happens, when a test sets it.
inline void (*hostCallObserver)(const RecordedCall&) = nullptr;
// Whether the host agrees when the editor asks it for a new window size.
inline bool hostAcceptsResize = false;

inline intptr_t VSTCALLBACK recordingHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t, void*, float opt)
{
    if (opcode == audioMasterVersion) return kVstVersion;
    recordedCalls().push_back({ effect, opcode, index, opt });
    if (hostCallObserver) hostCallObserver(recordedCalls().back());
    return opcode == audioMasterSizeWindow && hostAcceptsResize ? 1 : 0;
}

inline HMODULE pluginModule()
{
    static HMODULE module = LoadLibraryA("Tamarok84.dll");
    return module;
}

inline AEffect* createEffect()
{
    using EntryPoint = AEffect* (VSTCALLBACK*)(audioMasterCallback);
    // Through the generic function pointer type, which converts to any other.
    const auto entry = reinterpret_cast<EntryPoint>(
        reinterpret_cast<void (*)()>(GetProcAddress(pluginModule(), "VSTPluginMain")));
    return entry ? entry(recordingHost) : nullptr;
}

// Handles what the queue holds: with no time given, every message but the
// repaint timer's (under Wine a paint can take as long as the timer's period,
// and the queue would never run dry); with a time, everything, timers
// included, until that time has passed.
inline void pumpMessages(DWORD ms = 0)
{
    MSG msg;
    if (ms == 0) {
        while (PeekMessageW(&msg, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
               PeekMessageW(&msg, nullptr, WM_TIMER + 1, 0xFFFF, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return;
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

inline bool editorClassRegistered()
{
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    return GetClassInfoExW(pluginModule(), kEditorClass, &info) != FALSE;
}

// The host's window for one editor. Shown without activation: with no window
// manager on the virtual display, destroying an active window stalls.
struct HostWindow {
    HWND hwnd = nullptr;

    explicit HostWindow(int x = 10, int y = 10, int width = kPanelWidth, int height = kPanelHeight)
    {
        static const ATOM hostClass = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"EditorTestHost";
            return RegisterClassW(&wc);
        }();
        (void)hostClass;
        hwnd = CreateWindowExW(WS_EX_NOACTIVATE, L"EditorTestHost", L"host", WS_POPUP, x, y, width, height, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    ~HostWindow()
    {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }

    HWND editorChild() const { return FindWindowExW(hwnd, nullptr, kEditorClass, nullptr); }
    int editorChildCount() const
    {
        int count = 0;
        for (HWND child = FindWindowExW(hwnd, nullptr, kEditorClass, nullptr); child;
             child = FindWindowExW(hwnd, child, kEditorClass, nullptr))
            ++count;
        return count;
    }
};


// Reads what the window shows now; with `repaintFirst`, after a full paint.
inline Picture capture(HWND window, bool repaintFirst = true)
{
    if (repaintFirst) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kPanelWidth;
    info.bmiHeader.biHeight = -kPanelHeight;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memoryDc = CreateCompatibleDC(nullptr);
    HGDIOBJ kept = SelectObject(memoryDc, dib);
    HDC windowDc = GetDC(window);
    BitBlt(memoryDc, 0, 0, kPanelWidth, kPanelHeight, windowDc, 0, 0, SRCCOPY);
    ReleaseDC(window, windowDc);
    GdiFlush();
    Picture picture;
    const auto* words = static_cast<const uint32_t*>(bits);
    picture.pixels.assign(words, words + kPanelWidth * kPanelHeight);
    SelectObject(memoryDc, kept);
    DeleteDC(memoryDc);
    DeleteObject(dib);
    return picture;
}


// One instance with its editor open in a host window of its own, closed with
// effClose at the end.
struct EditorSession {
    HostWindow host;
    AEffect* effect = nullptr;
    HWND editor = nullptr;
    intptr_t openResult = 0;

    // A host window larger than the panel leaves room for the editor at
    // other scales.
    explicit EditorSession(int x = 10, int y = 10, int width = kPanelWidth, int height = kPanelHeight)
        : host(x, y, width, height)
    {
        // The real pointer stays clear of every test window, so the window
        // system's own pointer messages never mix with the posted ones.
        SetCursorPos(1270, 1010);
        effect = createEffect();
        if (!effect) return;
        openResult = dispatch(effEditOpen, 0, 0, host.hwnd);
        editor = host.editorChild();
        pumpMessages();
        recordedCalls().clear();
    }
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;
    ~EditorSession() { close(); }

    void close()
    {
        if (effect) dispatch(effClose);
        effect = nullptr;
    }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) const
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    float parameter(int32_t index) const { return effect->getParameter(effect, index); }
    void setParameter(int32_t index, float value) const { effect->setParameter(effect, index, value); }
    // The appearance is no parameter; the saved state is where a host sees it.
    int32_t appearance() const
    {
        void* bytes = nullptr;
        const intptr_t size = dispatch(effGetChunk, 0, 0, &bytes);
        StateChunk state;
        return readStateChunk(bytes, size, state) ? state.appearance : -1;
    }

    void post(UINT message, WPARAM wParam, int x, int y) const
    {
        PostMessageW(editor, message, wParam, MAKELPARAM(x, y));
        pumpMessages();
    }
    void press(int x, int y, WPARAM keys = 0) const { post(WM_LBUTTONDOWN, MK_LBUTTON | keys, x, y); }
    void move(int x, int y, WPARAM keys = MK_LBUTTON) const { post(WM_MOUSEMOVE, keys, x, y); }
    void release(int x, int y) const { post(WM_LBUTTONUP, 0, x, y); }
    void doubleClick(int x, int y) const { post(WM_LBUTTONDBLCLK, MK_LBUTTON, x, y); }
    void click(int x, int y) const
    {
        press(x, y);
        release(x, y);
    }
    // Host calls come on this thread, within the message that makes them:
    // there is never anything to wait for.
    void waitForCalls(size_t) const {}
    // The wheel message carries screen coordinates.
    void wheel(int x, int y, int delta) const
    {
        POINT p{ x, y };
        ClientToScreen(editor, &p);
        PostMessageW(editor, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<int16_t>(delta))),
                     MAKELPARAM(p.x, p.y));
        pumpMessages();
    }

    // The calls this instance made to the host since the session opened or
    // since the last take.
    std::vector<RecordedCall> takeCalls() const
    {
        std::vector<RecordedCall> mine;
        std::vector<RecordedCall> others;
        for (const RecordedCall& call : recordedCalls()) (call.effect == effect ? mine : others).push_back(call);
        recordedCalls() = others;
        return mine;
    }
};
