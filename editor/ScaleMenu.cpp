#include "editor/ScaleMenu.h"

#include <cmath>

namespace {

int32_t scaled(double pixels, double scale)
{
    return static_cast<int32_t>(std::lround(pixels * scale));
}

}  // namespace

int32_t tickedScaleMenuItem(double userScale)
{
    for (int32_t i = 0; i < kFollowDisplayItem; ++i)
        if (kScaleMenuItems[i].scale == userScale) return i;
    return kFollowDisplayItem;
}

int32_t scaleMenuHeight(double scale)
{
    return scaled(2 * kScaleMenuPadding + kScaleMenuItemCount * kScaleMenuItemHeight + kScaleMenuSeparator, scale);
}

int32_t scaleMenuItemTop(int32_t item, double scale)
{
    const int32_t separator = item == kFollowDisplayItem ? kScaleMenuSeparator : 0;
    return scaled(kScaleMenuPadding + item * kScaleMenuItemHeight + separator, scale);
}

int32_t scaleMenuItemAt(int32_t x, int32_t y, double scale)
{
    if (x < 0 || x >= scaled(kScaleMenuWidth, scale)) return -1;
    for (int32_t item = 0; item < kScaleMenuItemCount; ++item) {
        const int32_t top = scaleMenuItemTop(item, scale);
        if (y >= top && y < top + scaled(kScaleMenuItemHeight, scale)) return item;
    }
    return -1;
}
