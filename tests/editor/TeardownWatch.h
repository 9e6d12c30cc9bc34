#pragma once
// Watches the calls by which the plug-in takes its editor apart (timer,
// window, class, texture, GDI+) and its host calls, in one log, by
// redirecting the plug-in's own imports of those functions for the lifetime
// of a TeardownWatch.

#include <windows.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "tests/editor/EditorHarness.h"
#include "tests/editor/ImportHook.h"

// PrintTo uses the values as array indices, so a new event needs its name at the same position in
// kNames.
enum class TeardownEvent {
    GdiplusStartup,
    KillTimer,
    EndEdit,
    DestroyWindow,
    UnregisterClass,
    DisposeImage,
    GdiplusShutdown,
};

// GoogleTest finds this by its name and prints event names instead of raw bytes when two logs
// differ.
inline void PrintTo(TeardownEvent event, std::ostream* out)
{
    static const char* const kNames[] = { "GdiplusStartup",  "KillTimer",    "EndEdit",        "DestroyWindow",
                                          "UnregisterClass", "DisposeImage", "GdiplusShutdown" };
    *out << kNames[static_cast<int>(event)];
}

struct TeardownWatch {
    using StartupFn = int(WINAPI*)(ULONG_PTR*, const void*, void*);
    using ShutdownFn = void(WINAPI*)(ULONG_PTR);
    using DisposeImageFn = int(WINAPI*)(void*);
    using KillTimerFn = BOOL(WINAPI*)(HWND, UINT_PTR);
    using DestroyWindowFn = BOOL(WINAPI*)(HWND);
    using UnregisterClassFn = BOOL(WINAPI*)(LPCWSTR, HINSTANCE);

    // Static because the import table holds plain function addresses, which carry no object. The
    // log therefore also stays readable after the watch is gone, until the next one clears it.
    static inline std::vector<TeardownEvent> events;
    static inline std::vector<ULONG_PTR> liveTokens;  // started and not yet shut down
    static inline int unknownShutdowns = 0;           // tokens never handed out, 0 among them
    // The real functions, filled in by install; null means that the plug-in's import was not
    // found.
    static inline StartupFn realStartup = nullptr;
    static inline ShutdownFn realShutdown = nullptr;
    static inline DisposeImageFn realDisposeImage = nullptr;
    static inline KillTimerFn realKillTimer = nullptr;
    static inline DestroyWindowFn realDestroyWindow = nullptr;
    static inline UnregisterClassFn realUnregisterClass = nullptr;

    static int WINAPI startup(ULONG_PTR* token, const void* input, void* output)
    {
        // Called first, because the token exists only once start-up has succeeded. A failed start
        // is logged too but adds no live token; status 0 is success in GDI+.
        const int status = realStartup(token, input, output);
        events.push_back(TeardownEvent::GdiplusStartup);
        if (status == 0) liveTokens.push_back(*token);
        return status;
    }
    static void WINAPI shutdown(ULONG_PTR token)
    {
        events.push_back(TeardownEvent::GdiplusShutdown);
        // Each token may be shut down once: the first shutdown removes it from the list, so a
        // second one with the same token counts as unknown.
        const auto live = std::find(liveTokens.begin(), liveTokens.end(), token);
        if (live != liveTokens.end()) {
            liveTokens.erase(live);
        } else {
            ++unknownShutdowns;
        }
        realShutdown(token);
    }
    static int WINAPI disposeImage(void* image)
    {
        events.push_back(TeardownEvent::DisposeImage);
        return realDisposeImage(image);
    }
    static BOOL WINAPI killTimer(HWND window, UINT_PTR id)
    {
        events.push_back(TeardownEvent::KillTimer);
        return realKillTimer(window, id);
    }
    static BOOL WINAPI destroyWindow(HWND window)
    {
        // Logged before the real call, since DestroyWindow runs the window's WM_DESTROY handling
        // before it returns; whatever that handling calls then stands after this event.
        events.push_back(TeardownEvent::DestroyWindow);
        return realDestroyWindow(window);
    }
    static BOOL WINAPI unregisterClass(LPCWSTR name, HINSTANCE module)
    {
        events.push_back(TeardownEvent::UnregisterClass);
        return realUnregisterClass(name, module);
    }
    // Host calls do not pass through the import table, so they come from the harness's observer,
    // into the same log and in true order with the rest.
    static void hostCall(const RecordedCall& call)
    {
        if (call.opcode == audioMasterEndEdit) events.push_back(TeardownEvent::EndEdit);
    }

    template <typename Fn>
    static void install(const char* dll, const char* name, Fn replacement, Fn& original)
    {
        original = reinterpret_cast<Fn>(hookImport(pluginModule(), dll, name, reinterpret_cast<void*>(replacement)));
    }

    TeardownWatch()
    {
        // Cleared before the hooks go in, because the static log may still hold the events of an
        // earlier watch.
        events.clear();
        liveTokens.clear();
        unknownShutdowns = 0;
        install("gdiplus.dll", "GdiplusStartup", &startup, realStartup);
        install("gdiplus.dll", "GdiplusShutdown", &shutdown, realShutdown);
        install("gdiplus.dll", "GdipDisposeImage", &disposeImage, realDisposeImage);
        install("user32.dll", "KillTimer", &killTimer, realKillTimer);
        install("user32.dll", "DestroyWindow", &destroyWindow, realDestroyWindow);
        install("user32.dll", "UnregisterClassW", &unregisterClass, realUnregisterClass);
        hostCallObserver = &hostCall;
    }
    TeardownWatch(const TeardownWatch&) = delete;
    TeardownWatch& operator=(const TeardownWatch&) = delete;
    // Puts the saved addresses back, so that later tests call the system functions directly.
    ~TeardownWatch()
    {
        hostCallObserver = nullptr;
        restore("gdiplus.dll", "GdiplusStartup", realStartup);
        restore("gdiplus.dll", "GdiplusShutdown", realShutdown);
        restore("gdiplus.dll", "GdipDisposeImage", realDisposeImage);
        restore("user32.dll", "KillTimer", realKillTimer);
        restore("user32.dll", "DestroyWindow", realDestroyWindow);
        restore("user32.dll", "UnregisterClassW", realUnregisterClass);
    }

    template <typename Fn>
    static void restore(const char* dll, const char* name, Fn original)
    {
        // Restoring is the same table write with the saved address. A null original means that
        // install changed nothing, so there is nothing to put back.
        if (original) hookImport(pluginModule(), dll, name, reinterpret_cast<void*>(original));
    }

    // Every hook found its import: otherwise the log would silently miss calls.
    static bool complete()
    {
        return realStartup && realShutdown && realDisposeImage && realKillTimer && realDestroyWindow &&
               realUnregisterClass;
    }
};
