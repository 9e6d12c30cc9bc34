#include <cstdint>

#include "panel/AppearancePalette.h"
#include "panel/Canvas.h"
#include "panel/WidgetGeometry.h"

namespace {

// The colours that make a "VINTAGE" knob warmer; the geometry never changes.
struct KnobLook {
    uint32_t capTop, faceTop, faceBottom, ring;
};
constexpr KnobLook kPlainKnob{ 0xFF556367, 0xFF505F67, 0xFF161F24, 0x0CC3DAE1 };
constexpr KnobLook kVintageKnob{ 0xFF696350, 0xFF635E4B, 0xFF1C1D17, 0x0AB1A16E };

struct TickStyle {
    double innerRadius, outerRadius;
    float width;
};
constexpr TickStyle kMajorTick{ 39.0, 46.0, 1.3f };  // every fifth, both ends and straight up
constexpr TickStyle kMinorTick{ 41.0, 44.0, 0.7f };

}  // namespace

void Canvas::drawKnob(float x0, float y0, double value, int32_t appearance, uint32_t scaleColour,
                      uint32_t pointerColour)
{
    drawKnobBody(x0, y0, appearance, scaleColour);
    drawKnobPointer(x0, y0, value, pointerColour);
}

void Canvas::drawKnobBody(float x0, float y0, int32_t appearance, uint32_t scaleColour)
{
    const KnobLook& look = appearance == kAppearanceVintage ? kVintageKnob : kPlainKnob;

    // 270 degrees of scale from the lower left over the top; the arc is a
    // faint copy of the tick colour.
    drawArc(x0 - 43.0f, y0 - 43.0f, 86.0f, 86.0f, 135.0f, 270.0f, (scaleColour & 0x00FFFFFFu) | 0x4B000000u,
            0.7f);
    for (int32_t i = 0; i <= 20; ++i) {
        const TickStyle& tick = i % 5 == 0 ? kMajorTick : kMinorTick;
        drawDialLine(x0, y0, -135.0 + 13.5 * i, tick.innerRadius, tick.outerRadius, scaleColour, tick.width);
    }

    // Stacked translucent discs, 2 right and 5 down, make a soft shadow.
    for (int32_t m = 43; m >= 34; --m) {
        const float r = static_cast<float>(m);
        const uint32_t alpha = static_cast<uint32_t>(8 + (43 - m));
        fillEllipse(x0 - r + 2.0f, y0 - r + 5.0f, 2.0f * r, 2.0f * r, alpha << 24);
    }

    const Gradient skirt{ x0 - 36.0f, y0 - 36.0f, 0xFF626860u, x0 + 14.4f, y0 + 36.0f, 0xFF060A09u };
    fillEllipse(x0 - 36.0f, y0 - 36.0f, 72.0f, 72.0f, skirt);
    drawEllipse(x0 - 36.0f, y0 - 36.0f, 72.0f, 72.0f, 0xFF0B0F0Du, 1.0f);

    // The cap, face and rings sit one pixel above the knob's centre.
    const Gradient cap{ x0 - 33.0f, y0 - 34.0f, look.capTop, x0 + 13.2f, y0 + 32.0f, 0xFF0F1313u };
    fillEllipse(x0 - 33.0f, y0 - 34.0f, 66.0f, 66.0f, cap);
    for (int32_t k = 0; k < 48; ++k) {
        drawDialLine(x0, y0, 7.5 * k, 29.0, 33.0, knurlColour(k, appearance), 1.5f);
    }
    const Gradient face{ x0 - 28.0f, y0 - 29.0f, look.faceTop, x0 + 11.2f, y0 + 27.0f, look.faceBottom };
    fillEllipse(x0 - 28.0f, y0 - 29.0f, 56.0f, 56.0f, face);
    drawEllipse(x0 - 28.0f, y0 - 29.0f, 56.0f, 56.0f, 0x64969B8Cu, 0.65f);
    for (int32_t ring = 9; ring <= 24; ring += 3) {
        const float r = static_cast<float>(ring);
        drawEllipse(x0 - r, y0 - 1.0f - r, 2.0f * r, 2.0f * r, look.ring, 0.6f);
    }
}

void Canvas::drawKnobPointer(float x0, float y0, double value, uint32_t pointerColour)
{
    const double p = knobPointerAngle(value);
    drawDialLine(x0 + 1.0f, y0 + 1.0f, p, 12.0, 25.0, 0x91000000u, 4.0f);  // shadow
    drawDialLine(x0, y0, p, 12.0, 25.0, pointerColour, 3.3f);
    drawDialLine(x0 - 0.3f, y0 - 0.4f, p, 13.0, 24.0, 0x96FFF4C6u, 0.9f);  // glint
}
