#include "panel/WidgetGeometry.h"

#include <algorithm>
#include <cmath>

#include "panel/AppearancePalette.h"

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kRadiansPerDegree = kPi / 180.0;
}  // namespace

PanelPoint dialPoint(double x0, double y0, double angleDegrees, double radius)
{
    const double t = angleDegrees * kRadiansPerDegree;
    return { x0 + radius * std::sin(t), y0 - radius * std::cos(t) };
}

TextRect textRect(float x, float y, float width, float height)
{
    const float right = x + width;
    const float bottom = y + height;
    return { static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(right),
             static_cast<int32_t>(bottom) };
}

TextRect scaledTextRect(const TextRect& r, double scale)
{
    const auto scaled = [scale](int32_t edge) { return static_cast<int32_t>(std::lround(edge * scale)); };
    return { scaled(r.left), scaled(r.top), scaled(r.right), scaled(r.bottom) };
}

int32_t scaledTextSize(int32_t size, double scale)
{
    return static_cast<int32_t>(std::lround(size * scale));
}

double knobPointerAngle(double value)
{
    return 270.0 * value - 135.0;
}

float faderHandleHeight(float top, double value)
{
    const float v = static_cast<float>(value);
    return top + 86.0f - 86.0f * v;
}

float faderHandleBottom(float top, double value)
{
    return faderHandleHeight(top, value) + 19.0f;
}

uint32_t knurlColour(int32_t k, int32_t appearance)
{
    const double t = k * kPi / 24.0;
    // Brightest about 37 degrees left of straight up (t = -0.65 radians).
    const int32_t level = static_cast<int32_t>(20.0 + 27.0 * (1.0 + std::cos(t + 0.65)));
    const bool vintage = appearance == kAppearanceVintage;
    const auto channel = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    const uint32_t red = channel(vintage ? level + 10 : level);
    const uint32_t green = channel(vintage ? level + 6 : level + 7);
    const uint32_t blue = channel(vintage ? level - 3 : level + 9);
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}
