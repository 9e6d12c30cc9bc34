#pragma once
// The right-click menu that sets the editor's zoom: its items, which one is
// ticked, and where each sits in the menu that X11 draws itself (Windows
// draws its own menus).

#include <cstdint>
#include <iterator>

struct ScaleMenuItem {
    const char* label;
    double scale;  // 0: follow the display
};

inline constexpr ScaleMenuItem kScaleMenuItems[] = {
    { "100%", 1.0 }, { "125%", 1.25 }, { "150%", 1.5 }, { "175%", 1.75 },
    { "200%", 2.0 }, { "250%", 2.5 },  { "300%", 3.0 }, { "Follow the display", 0.0 },
};
constexpr int32_t kScaleMenuItemCount = static_cast<int32_t>(std::size(kScaleMenuItems));
constexpr int32_t kFollowDisplayItem = kScaleMenuItemCount - 1;

// The item that shows the user's choice: a scale, or following the display.
int32_t tickedScaleMenuItem(double userScale);

// The X11 menu in its own pixels at 100%; everything grows with the scale.
constexpr int32_t kScaleMenuWidth = 170;
constexpr int32_t kScaleMenuItemHeight = 22;
constexpr int32_t kScaleMenuPadding = 4;     // above the first item and below the last
constexpr int32_t kScaleMenuSeparator = 9;   // between the scales and "Follow the display"

int32_t scaleMenuHeight(double scale);
// The top of an item, from the menu's top.
int32_t scaleMenuItemTop(int32_t item, double scale);
// The item under a point of the menu, or -1.
int32_t scaleMenuItemAt(int32_t x, int32_t y, double scale);
