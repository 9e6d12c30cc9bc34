#pragma once
// The open editor: a 900 x 560 child window inside the host's window, the
// state of a knob drag, and the painter that draws the panel. The instance's
// `editor` field owns it; the window only points back to it.
//
// The window itself belongs to the platform: EditorWindowWin32.cpp on
// Windows, EditorWindowX11.cpp on Linux. Each defines NativeWindow, opens and
// closes the window (openEditor and PluginInstance::closeEditor), turns the
// window system's pointer events into the operations below and paints through
// paintPanel. What a press, a drag or a wheel turn does to the parameters and
// tells the host is the same everywhere (PointerInput.cpp).

#include <atomic>
#include <cstdint>

#include "editor/EditorScale.h"
#include "panel/Canvas.h"
#include "panel/PanelPainter.h"

struct PluginInstance;
struct NativeWindow;

constexpr int kEditorWidth = 900;
constexpr int kEditorHeight = 560;
// The repaint timer makes the panel follow what changes behind the editor's
// back: the filter position from the audio thread and values the host sets.
constexpr uint32_t kRepaintPeriodMs = 100;

struct EditorWindow {
    PluginInstance* owner = nullptr;  // not owning
    NativeWindow* native = nullptr;   // owning; the platform's window, null once it is gone
    int32_t dragIndex = -1;           // the knob being dragged; -1: no gesture open
    int32_t dragLastY = 0;            // client y at the press or the last drag step
    std::atomic<double> scale{ 1.0 };  // window pixels per panel pixel; the host's thread reads it too
    // A host may close the editor from inside one of the editor's own calls
    // to it; the editor then goes once that call's handler has returned.
    int32_t hostCallDepth = 0;
    bool closeRequested = false;
    PanelPainter painter;

    // One complete edit of one parameter, told to the host as begin, automate
    // and end of edit.
    void setParameterFromEditor(int32_t index, double value);
    intptr_t tellHost(int32_t opcode, int32_t index, float opt, intptr_t value = 0);
    // Follows a change in any of the instance's scale sources: asks the host
    // for the new size and, if it agrees, resizes the window and draws at
    // the new scale. A host that refuses keeps the panel as it was.
    void followScale();
    // The right-click menu's choice: a scale, or 0 to follow the display.
    void chooseScale(double userScale);

    // Draws the panel from a fresh snapshot of the instance onto the target.
    void paintPanel(CanvasTarget target);

    // Pointer input in window pixels, one operation per event; hit regions
    // and drags work in panel pixels.
    void press(int32_t x, int32_t y);
    void dragStep(int32_t y, bool fine);
    void endDrag();
    void captureLost();
    void doubleClick(int32_t x, int32_t y);
    void wheel(int32_t x, int32_t y, int32_t wheelDelta);

    // What the platform provides.
    void repaintLater();
    void resizeWindow(EditorSize size);
    // Moves and the release reach the window wherever the pointer goes.
    void capturePointer();
    void releasePointer();
};
