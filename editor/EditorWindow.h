#pragma once
// The open editor: a 900 x 560 child window inside the host's window, the
// state of a knob drag, and the painter that draws the panel. The instance's
// `editor` field owns it; the window only points back to it.

#include <windows.h>

#include <cstdint>

#include "panel/PanelPainter.h"

struct PluginInstance;

inline constexpr wchar_t kEditorClassName[] = L"Tamarok84Editor_vst2";
inline constexpr wchar_t kEditorTitle[] = L"Tamarok84";
constexpr int kEditorWidth = 900;
constexpr int kEditorHeight = 560;
constexpr UINT_PTR kRepaintTimerId = 1;
// The timer makes the panel follow what changes behind the editor's back: the
// filter position from the audio thread and values the host sets.
constexpr UINT kRepaintPeriodMs = 100;

struct EditorWindow {
    PluginInstance* owner = nullptr;  // not owning
    HWND window = nullptr;            // null before creation and after destruction
    int32_t dragIndex = -1;           // the knob being dragged; -1: no gesture open
    int32_t dragLastY = 0;            // client y at the press or the last drag step
    PanelPainter painter;

    // Registers the class, creates the child window and starts the repaint
    // timer; true when the window exists.
    bool open(HWND parent);
    LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // One complete edit of one parameter, told to the host as begin, automate
    // and end of edit.
    void setParameterFromEditor(int32_t index, double value);
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void paint();
    void repaintLater();
    void tellHost(int32_t opcode, int32_t index, float opt);

    // Pointer input, one operation per message.
    void press(int32_t x, int32_t y);
    void dragStep(int32_t y, bool fine);
    void endDrag();
    void captureLost();
    void doubleClick(int32_t x, int32_t y);
    void wheel(POINT screenPoint, int32_t wheelDelta);
};
