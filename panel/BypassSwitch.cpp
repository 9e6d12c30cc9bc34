/*
 * Draws the bypass switch in two passes: the caption and housing, which do not depend on its
 * state, then the rocker, lamp and state text, which do. The second pass paints over the housing's
 * recess without clearing it, so the housing must already be on the surface. Positions are fixed
 * panel pixels, except that the lamp is placed by its caller.
 */
#include <cstdint>

#include "panel/AppearancePalette.h"
#include "panel/Canvas.h"

namespace {

// A rocker half: raised halves stand 27 pixels high from y 399, pressed ones
// 24 high from y 400.
struct RockerHalf {
    float x, y, height;
    // Gradient end colours, not coordinates.
    uint32_t top, bottom;
};

// The "O" half on the left, the "I" half on the right.
struct Rocker {
    RockerHalf off, on;
};
constexpr Rocker kProcessingRocker{
    { 725.0f, 400.0f, 24.0f, 0xFF121A1C, 0xFF252C2B },  // "O" pressed
    { 750.0f, 399.0f, 27.0f, 0xFF7B887A, 0xFF202C2A },  // "I" raised
};
constexpr Rocker kBypassedRocker{
    { 725.0f, 399.0f, 27.0f, 0xFF788279, 0xFF252C2B },  // "O" raised
    { 750.0f, 400.0f, 24.0f, 0xFF1B2422, 0xFF202C2A },  // "I" pressed
};

struct LensColours {
    uint32_t from, to;
};
constexpr LensColours kDarkLens{ 0xFF4C4524, 0xFF1A1E17 };
constexpr LensColours kAmberLens{ 0xFFFFDF79, 0xFFCF6010 };
constexpr LensColours kGreenLens{ 0xFFB9FFA1, 0xFF187736 };

}  // namespace

void Canvas::drawBypassSwitch(bool processing, int32_t appearance, uint32_t labelColour)
{
    drawBypassHousing(labelColour);
    drawBypassRocker(processing, appearance, labelColour);
}

void Canvas::drawBypassHousing(uint32_t labelColour)
{
    drawText("PROCESS", 706.0f, 374.0f, 145.0f, 16.0f, 9, labelColour, true, true, "Arial");

    fillRectangle(720.0f, 395.0f, 59.0f, 36.0f, 0xFF080F10u);  // housing
    fillRectangle(721.0f, 396.0f, 57.0f, 34.0f, verticalGradient(721.0f, 396.0f, 34.0f, 0xFF879595u, 0xFF161F21u));
    // The recess ends at x 776 and y 427, so the bevel shows 2 pixels wide at the left, top and
    // right and 3 at the bottom.
    fillRectangle(723.0f, 398.0f, 53.0f, 29.0f, verticalGradient(723.0f, 398.0f, 29.0f, 0xFF151F22u, 0xFF495555u));
}

void Canvas::drawBypassRocker(bool processing, int32_t appearance, uint32_t labelColour)
{
    const Rocker& rocker = processing ? kProcessingRocker : kBypassedRocker;
    // A raised half covers rows 399 to 425, a pressed one only 400 to 423. Pressed painted
    // straight over raised would leave rows 399, 424 and 425 behind.
    for (const RockerHalf& half : { rocker.off, rocker.on }) {
        fillRectangle(half.x, half.y, 24.0f, half.height,
                      verticalGradient(half.x, half.y, half.height, half.top, half.bottom));
    }
    // The left half ends at x 749 and the right one starts at 750; this fills the column between
    // them.
    drawLine(749.0f, 399.0f, 749.0f, 425.0f, 0xFF050A09u, 1.5f);
    drawText("O", 725.0f, 400.0f, 23.0f, 22.0f, 11, 0xFFB4C1B4u, true, true, "Arial");
    drawText("I", 750.0f, 400.0f, 23.0f, 22.0f, 11, 0xFFDEE5CDu, true, true, "Arial");

    drawLed(801.0f, 411.0f, processing, appearance == kAppearanceVintage);
    drawText(processing ? "ON" : "BYPASS", 810.0f, 398.0f, 48.0f, 28.0f, 10, labelColour, true, true, "Arial");
}

void Canvas::drawLed(float x0, float y0, bool on, bool amber)
{
    if (on) {
        // Stacked translucent discs brighten towards the lamp.
        for (int32_t radius = 9; radius >= 4; --radius) {
            const float r = static_cast<float>(radius);
            // Each disc adds about 3 percent (alpha 8 of 255); within radius 4 all six overlap,
            // giving about 17.
            fillEllipse(x0 - r, y0 - r, 2.0f * r, 2.0f * r, amber ? 0x08F5A037u : 0x0864EB8Cu);
        }
    }
    // The gradient ends 70 percent across the box, -4.5 + 0.7 x 9 = 1.8, at its bottom edge. The
    // circle stays within that span, so the repeating colours never show.
    fillEllipse(x0 - 4.5f, y0 - 4.5f, 9.0f, 9.0f,
                Gradient{ x0 - 4.5f, y0 - 4.5f, 0xFF0C1312u, x0 + 1.8f, y0 + 4.5f, 0xFF8A9690u });
    // The state is tested first, so an unlit lens looks the same whatever amber says.
    const LensColours& lens = !on ? kDarkLens : amber ? kAmberLens : kGreenLens;
    fillEllipse(x0 - 3.0f, y0 - 3.0f, 6.0f, 6.0f, Gradient{ x0 - 3.0f, y0 - 3.0f, lens.from, x0 + 1.2f, y0 + 3.0f, lens.to });
    if (on) {
        fillEllipse(x0 - 1.9f, y0 - 2.0f, 2.6f, 1.8f,
                    Gradient{ x0 - 1.9f, y0 - 2.0f, 0xFFFFFFDAu, x0 - 0.08f, y0 - 0.2f, 0xFFEFEEABu });
    }
}
