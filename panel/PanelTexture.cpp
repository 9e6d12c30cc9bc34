#include "panel/PanelTexture.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "panel/AppearancePalette.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int32_t kStripWidth = 25;
constexpr int32_t kRightStripLeft = kPanelWidth - kStripWidth;  // 875

// How the face of each appearance is lit and coloured.
struct FaceLook {
    double highlight;  // weight of the soft highlight near the top left
    double slope;      // darkening from the top row to the bottom row
    bool streaks;      // brushed horizontal streaks ("SILVER")
    double red, green, blue;
    bool woodStrips;   // wood-grain cheeks instead of dark rails
};

constexpr FaceLook kFaceLooks[] = {
    // highlight  slope  streaks  red    green  blue   woodStrips
    { 12.0,       9.0,   false,   27.0,  41.0,  47.0,  false },  // ORIGINAL
    { 9.0,        8.0,   false,   54.0,  60.0,  45.0,  true },   // VINTAGE
    { 15.0,       19.0,  true,    198.0, 207.0, 212.0, false },  // SILVER
};
static_assert(std::size(kFaceLooks) == kAppearanceCount);

struct Rgb {
    int32_t red, green, blue;
};

Rgb facePixel(const FaceLook& look, double x, double y, double n)
{
    const double dx = (x - 320.0) / 430.0;
    const double dy = (y - 15.0) / 390.0;
    const double g = std::exp(-(dx * dx + dy * dy));
    double f = look.highlight * g - look.slope * y / 560.0;
    if (look.streaks) {
        // The second streak is slanted slightly by x.
        f = f + 1.7 * std::sin(3.7 * y) + 0.8 * std::sin(11.3 * y + 0.12 * x);
    }
    f = f + 3.0 * n;
    return { static_cast<int32_t>(look.red + f), static_cast<int32_t>(look.green + f),
             static_cast<int32_t>(look.blue + f) };
}

// A rounded dark rail: darkest at the strip's outer column, brightest in its
// middle.
Rgb railPixel(int32_t x, double n)
{
    const double t = x % kStripWidth;
    const int32_t v = static_cast<int32_t>(12.0 * std::sin(kPi * t / 25.0) + 21.0 + 2.0 * n);
    return { v, v + 3, v + 5 };
}

// A wooden cheek whose grain waves slowly down the panel; the outer four
// columns on each side of the strip fade to black.
Rgb woodPixel(int32_t x, double y, double n)
{
    const double d = x < kStripWidth ? x : x - kRightStripLeft;
    const double a = std::sin(0.026 * y);
    const double b = std::sin(0.003 * y);
    const double grain = std::sin(2.1 * d + 2.0 * a + 4.0 * b) + 0.4 * std::sin(0.032 * y + 7.2 * d);
    const double edge = std::min(1.0, 0.25 * std::min(d, 24.0 - d));
    return { static_cast<int32_t>((105.0 + 19.0 * grain + 8.0 * n) * edge),
             static_cast<int32_t>((56.0 + 11.0 * grain + 5.0 * n) * edge),
             static_cast<int32_t>((27.0 + 6.0 * grain + 3.0 * n) * edge) };
}

// The five rows along each edge fade: 0.5 at the top row rising to 0.9, and
// 0.8 falling to 0.4 at the bottom row. Other rows keep their brightness
// (an integer times 1.0 truncates to itself).
double edgeBandFactor(int32_t y)
{
    if (y <= 4) return 0.5 + 0.1 * y;
    if (y >= kPanelHeight - 5) return 0.4 + 0.1 * (kPanelHeight - 1 - y);
    return 1.0;
}

uint32_t packPixel(Rgb c)
{
    const auto channel = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return 0xFF000000u + 65536u * channel(c.red) + 256u * channel(c.green) + channel(c.blue);
}

}  // namespace

void buildPanelTexture(int32_t appearance, uint32_t* pixels)
{
    const FaceLook& look = kFaceLooks[std::clamp(appearance, 0, kAppearanceCount - 1)];
    uint32_t s = kTextureSeed;
    for (int32_t y = 0; y < kPanelHeight; ++y) {
        const double band = edgeBandFactor(y);
        for (int32_t x = 0; x < kPanelWidth; ++x) {
            // The generator steps once per pixel whatever the pixel is, so
            // every pixel's noise depends on its position alone.
            s = advanceNoise(s);
            const double n = static_cast<double>(s >> 24) / 255.0 - 0.5;

            const bool strip = x < kStripWidth || x >= kRightStripLeft;
            Rgb c;
            if (!strip) {
                c = facePixel(look, x, y, n);
            } else if (look.woodStrips) {
                c = woodPixel(x, y, n);
            } else {
                c = railPixel(x, n);
            }
            c = { static_cast<int32_t>(c.red * band), static_cast<int32_t>(c.green * band),
                  static_cast<int32_t>(c.blue * band) };
            pixels[size_t{ kPanelWidth } * y + x] = packPixel(c);
        }
    }
}
