#pragma once
// The editor as a VST3 view: the VST2 plug-in's own editor, opened in the
// host's window when the host attaches the view. The window system's part
// is one source per platform (Vst3ViewWin32.cpp, Vst3ViewX11.cpp).

#include <atomic>
#include <cstdint>

#include "vst3/Vst3Plugin.h"

struct EditorWindow;

struct Vst3View {
    Vst3Interface view{};
    Vst3Interface contentScale{};
    Vst3Interface eventHandler{};  // X11: the host's run loop calls it when the connection has news
    Vst3Interface timerHandler{};  // X11: and on a timer, for the repaints
    std::atomic<uint32_t> references{ 1 };
    Vst3Plugin* plugin = nullptr;   // counted
    IPlugFrame* frame = nullptr;    // the host's, not counted
    IRunLoop* runLoop = nullptr;    // counted, while attached on X11
    EditorWindow* editor = nullptr;  // the editor this view opened, while it is open
};

inline Vst3View& viewOf(void* self)
{
    return *static_cast<Vst3View*>(static_cast<Vst3Interface*>(self)->object);
}

// What each platform provides.
extern const char* const kVst3PlatformType;
void prepareViewPlatform(Vst3View& view);
// Opens the editor in the host's window; false when it cannot.
bool openViewEditor(Vst3View& view, void* parent);
// Closes the editor the view opened, if it is still open.
void closeViewEditor(Vst3View& view);
