// editor: the plug-in's editor opened in a window of our own, as a host opens
// it, and a picture of what it shows saved as a PNG file.

#ifndef NOMINMAX
#define NOMINMAX  // MSVC's <windows.h> would otherwise make min and max macros
#endif
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/Commands.h"
#include "tools/PluginHost.h"
#include "tools/PngFile.h"
#include "tools/StateOptions.h"

namespace {

constexpr char kCommand[] = "editor";
constexpr wchar_t kFrameClassName[] = L"TamarokHostEditorFrame";
constexpr int64_t kDefaultWaitMs = 300;

// Where Tamarok84's panel has its appearance buttons: 88 pixels apart, the
// first centred at (641, 58).
constexpr int kAppearanceButtonX = 641;
constexpr int kAppearanceButtonY = 58;
constexpr int kAppearanceButtonPitch = 88;
constexpr int64_t kAppearanceCount = 3;

struct EditorOptions {
    std::string pluginPath;
    std::string pngPath;
    int64_t appearance = -1;  // -1: leave it as the instance has it
    int64_t waitMs = kDefaultWaitMs;
    std::vector<StateStep> steps;
};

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

bool parseOptions(CommandLine& line, EditorOptions& options, std::string& error)
{
    while (!line.done()) {
        const std::string argument = line.take();
        std::string value;
        if (isStateOption(argument)) {
            if (!takeStateOption(argument, line, options.steps, error)) return false;
        } else if (argument == "--png") {
            if (!line.takeValue(argument, options.pngPath, error)) return false;
        } else if (argument == "--appearance") {
            if (!line.takeValue(argument, value, error)) return false;
            if (!parseInteger(value, 0, kAppearanceCount - 1, options.appearance)) {
                error = "--appearance takes 0, 1 or 2, not " + value;
                return false;
            }
        } else if (argument == "--wait") {
            if (!line.takeValue(argument, value, error)) return false;
            if (!parseInteger(value, 0, 60000, options.waitMs)) {
                error = "--wait takes milliseconds from 0 to 60000, not " + value;
                return false;
            }
        } else if (isOption(argument) || !options.pluginPath.empty()) {
            error = "unexpected argument " + argument;
            return false;
        } else {
            options.pluginPath = argument;
        }
    }
    if (options.pluginPath.empty()) {
        error = "no plug-in named";
        return false;
    }
    if (options.pngPath.empty()) {
        error = "no picture file named (--png FILE)";
        return false;
    }
    return true;
}

}  // namespace

const char kEditorUsage[] =
    "editor PLUGIN.dll --png FILE [--appearance N] [--wait MS] [options]\n"
    "Opens the plug-in's editor in a window of its own, as a host does, lets it run and\n"
    "saves what the window shows as a PNG picture.\n"
    "  --png FILE        where the picture goes\n"
    "  --appearance N    first press the panel's appearance button N: 0 ORIGINAL,\n"
    "                    1 VINTAGE, 2 SILVER\n"
    "  --wait MS         how long the editor runs before the picture (default 300)\n"
    "options:\n";

int runEditorCommand(CommandLine& line)
{
    EditorOptions options;
    std::string error;
    if (!parseOptions(line, options, error)) return reportUsageError(kCommand, error);

    PluginHost host;
    if (!host.open(options.pluginPath, error)) return reportFailure(kCommand, error);
    if (!(host.effect->flags & effFlagsHasEditor)) return reportFailure(kCommand, options.pluginPath + ": has no editor");
    if (!applyStateSteps(host, options.steps, error)) return reportFailure(kCommand, error);

    ERect* rect = nullptr;
    if (host.dispatch(effEditGetRect, 0, 0, &rect) == 0 || !rect || rect->right <= rect->left ||
        rect->bottom <= rect->top)
        return reportFailure(kCommand, options.pluginPath + ": gives no editor size");
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;

    EditorFrame frame;
    if (!frame.create(width, height)) return reportFailure(kCommand, "cannot make a window for the editor");
    if (host.dispatch(effEditOpen, 0, 0, frame.window) == 0)
        return reportFailure(kCommand, options.pluginPath + ": opened no editor");
    const HWND editor = GetWindow(frame.window, GW_CHILD);
    if (!editor) {
        host.dispatch(effEditClose);
        return reportFailure(kCommand, options.pluginPath + ": opened no editor window");
    }

    if (options.appearance >= 0) {
        const int x = kAppearanceButtonX + kAppearanceButtonPitch * static_cast<int>(options.appearance);
        PostMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, kAppearanceButtonY));
        PostMessageW(editor, WM_LBUTTONUP, 0, MAKELPARAM(x, kAppearanceButtonY));
    }
    runMessages(static_cast<DWORD>(options.waitMs));
    const std::vector<uint32_t> pixels = capturePixels(editor, width, height);
    host.dispatch(effEditClose);

    if (!writePng(options.pngPath, width, height, pixels, error)) return reportFailure(kCommand, error);
    std::printf("%s: %d x %d\n", options.pngPath.c_str(), width, height);
    return kExitDone;
}
