#include "panel/PanelTexture.h"

#include <algorithm>
#include <array>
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

// What a face pixel needs of its row and of its column. The highlight
// exp(-(u + v)) is exp(-u) exp(-v), and the slanted streak sin(a + b) is
// sin a cos b + cos a sin b: each factor is worked out once per row or per
// column instead of once per pixel, which keeps a build in a few
// milliseconds. The results agree with the direct formulas to within a few
// units in the last place, far below the truncation to whole levels.
struct FaceRow {
    double y;
    double highlight;           // exp(-((y - 15) / 390) squared)
    double streak;              // sin(3.7 y)
    double slantSin, slantCos;  // sin(11.3 y), cos(11.3 y)
};

struct FaceColumn {
    double highlight;           // exp(-((x - 320) / 430) squared)
    double slantSin, slantCos;  // sin(0.12 x), cos(0.12 x)
};

FaceRow faceRow(int32_t y)
{
    const double dy = (y - 15.0) / 390.0;
    return { static_cast<double>(y), std::exp(-(dy * dy)), std::sin(3.7 * y), std::sin(11.3 * y),
             std::cos(11.3 * y) };
}

FaceColumn faceColumn(int32_t x)
{
    const double dx = (x - 320.0) / 430.0;
    return { std::exp(-(dx * dx)), std::sin(0.12 * x), std::cos(0.12 * x) };
}

Rgb facePixel(const FaceLook& look, const FaceRow& row, const FaceColumn& column, double n)
{
    const double g = row.highlight * column.highlight;
    double f = look.highlight * g - look.slope * row.y / 560.0;
    if (look.streaks) {
        // The second streak is slanted slightly by x.
        const double slant = row.slantSin * column.slantCos + row.slantCos * column.slantSin;
        f = f + 1.7 * row.streak + 0.8 * slant;
    }
    f = f + 3.0 * n;
    return { static_cast<int32_t>(look.red + f), static_cast<int32_t>(look.green + f),
             static_cast<int32_t>(look.blue + f) };
}

// A rounded dark rail: darkest at the strip's outer column, brightest in its
// middle. arch is sin(pi t / 25) for the column's place t in its strip.
Rgb railPixel(double arch, double n)
{
    const int32_t v = static_cast<int32_t>(12.0 * arch + 21.0 + 2.0 * n);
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

    std::array<FaceColumn, kPanelWidth> columns;
    for (int32_t x = 0; x < kPanelWidth; ++x) columns[x] = faceColumn(x);
    std::array<double, kStripWidth> arches;
    for (int32_t t = 0; t < kStripWidth; ++t) arches[t] = std::sin(kPi * t / 25.0);

    uint32_t s = kTextureSeed;
    for (int32_t y = 0; y < kPanelHeight; ++y) {
        const FaceRow row = faceRow(y);
        const double band = edgeBandFactor(y);
        for (int32_t x = 0; x < kPanelWidth; ++x) {
            // The generator steps once per pixel whatever the pixel is, so
            // every pixel's noise depends on its position alone.
            s = advanceNoise(s);
            const double n = static_cast<double>(s >> 24) / 255.0 - 0.5;

            const bool strip = x < kStripWidth || x >= kRightStripLeft;
            Rgb c;
            if (!strip) {
                c = facePixel(look, row, columns[x], n);
            } else if (look.woodStrips) {
                c = woodPixel(x, row.y, n);
            } else {
                c = railPixel(arches[x % kStripWidth], n);
            }
            c = { static_cast<int32_t>(c.red * band), static_cast<int32_t>(c.green * band),
                  static_cast<int32_t>(c.blue * band) };
            pixels[size_t{ kPanelWidth } * y + x] = packPixel(c);
        }
    }
}
