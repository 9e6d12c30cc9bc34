#pragma once
// The editor's zoom: the scales the user may choose, where the scale comes
// from, and the editor's size at a scale. The panel is drawn at the scale;
// everything the pointer does is worked out in panel pixels.

#include <atomic>
#include <cstdint>
#include <iterator>

inline constexpr double kScaleChoices[] = { 1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0 };
constexpr double kSmallestScale = 1.0;
constexpr double kLargestScale = 3.0;
constexpr double kUnscaledDpi = 96.0;  // what 100% is on Windows and X11 alike

// What each source says; 0 where it has said nothing. The user's choice and
// the host's content scale live as long as the instance: nothing of them is
// saved, so the next project load follows the display again. The host's
// thread and the editor's both read and write them.
struct EditorScaleSources {
    std::atomic<double> user{ 0.0 };     // the right-click menu; 0: follow the display
    std::atomic<double> host{ 0.0 };     // a host's own content scale
    std::atomic<double> display{ 1.0 };  // the display's, from its DPI
};

// The user's choice, else the host's, else the display's, within [1, 3].
// A source that is no finite positive number has said nothing.
double effectiveScale(const EditorScaleSources& sources);

double scaleFromDpi(double dpi);

struct EditorSize {
    int32_t width;
    int32_t height;
};
// 900 x 560 at 100%; each side rounded at other scales.
EditorSize editorSizeAt(double scale);

// A position in the window's pixels as a position on the 900 x 560 panel.
int32_t panelCoordinate(int32_t windowPixel, double scale);
