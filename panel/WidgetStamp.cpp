#include "panel/WidgetStamp.h"

#include <cmath>

void WidgetStamp::make(double s, float x, float y, const StampBox& box)
{
    disposeImage(image);
    scale = s;
    x0 = x;
    y0 = y;
    // Whole device pixels around the box.
    const auto left = static_cast<int32_t>(std::floor(s * (x + box.left)));
    const auto top = static_cast<int32_t>(std::floor(s * (y + box.top)));
    const auto right = static_cast<int32_t>(std::ceil(s * (x + box.right)));
    const auto bottom = static_cast<int32_t>(std::ceil(s * (y + box.bottom)));
    corner = { left, top };
    image = makeStampImage(right - left, bottom - top);
}

DevicePixel WidgetStamp::placeFor(float x, float y) const
{
    return { corner.x + static_cast<int32_t>(std::lround(scale * (x - x0))),
             corner.y + static_cast<int32_t>(std::lround(scale * (y - y0))) };
}
