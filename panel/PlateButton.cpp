#include <iterator>

#include "panel/AppearancePalette.h"
#include "panel/Canvas.h"

namespace {

struct PlateLook {
    uint32_t faceTop, faceBottom;  // the raised face's gradient
    uint32_t topEdge;              // highlight along the face's top
    uint32_t sunkenTop;            // a lit plate's sunken face, top colour
    uint32_t text;                 // caption colour when unlit
};

constexpr PlateLook kPlateLooks[] = {
    // faceTop     faceBottom  topEdge     sunkenTop   text
    { 0xFF41525A, 0xFF1C2930, 0xFF6F828B, 0xFF2B474E, 0xFFDBE2DE },  // ORIGINAL: dark face, light text
    { 0xFFCCC29B, 0xFF817856, 0xFFF9F1D5, 0xFF635E3F, 0xFF27302B },  // VINTAGE: cream face, dark text
    { 0xFFE3EAEC, 0xFF80949E, 0xFFF9F1D5, 0xFF2B474E, 0xFF27302B },  // SILVER: light grey face, dark text
};
static_assert(std::size(kPlateLooks) == kAppearanceCount);

constexpr float kFaceHeight = 29.0f;
constexpr uint32_t kLitText = 0xFFF1DCA7;  // amber, the same in every appearance

}  // namespace

void Canvas::drawPlateButton(float x, float y, float width, const char* text, bool lit, int32_t appearance)
{
    const PlateLook& look = kPlateLooks[appearance];
    fillRectangle(x - 1.0f, y - 1.0f, width + 2.0f, 33.0f, 0xFF091012u);  // rim
    fillRectangle(x + 1.0f, y + 3.0f, width, 30.0f, 0x50000000u);         // drop shadow
    fillRectangle(x, y, width, kFaceHeight, verticalGradient(x, y, kFaceHeight, look.faceTop, look.faceBottom));
    drawLine(x + 1.0f, y + 1.0f, x + width - 1.0f, y + 1.0f, look.topEdge, 1.0f);
    drawLine(x + 1.0f, y + 28.0f, x + width - 1.0f, y + 28.0f, 0xFF0F1A1Du, 1.0f);
    if (lit) {
        // Sunken inside a 2-pixel border of the raised face, with an amber
        // indicator line near its bottom.
        fillRectangle(x + 2.0f, y + 2.0f, width - 4.0f, 25.0f,
                      verticalGradient(x + 2.0f, y + 2.0f, 25.0f, look.sunkenTop, 0xFF122226u));
        drawLine(x + 4.0f, y + 25.0f, x + width - 4.0f, y + 25.0f, 0xFFDAAE51u, 1.8f);
    }
    drawText(text, x, y, width, 27.0f, 10, lit ? kLitText : look.text, true, true, "Arial");
}

void Canvas::drawScrew(float x0, float y0, bool brass)
{
    // Three translucent discs, one pixel low, darken towards the middle.
    for (float r : { 7.0f, 6.0f, 5.0f }) {
        fillEllipse(x0 - r, y0 - r + 1.0f, 2.0f * r, 2.0f * r, 0x14000000u);
    }
    const Gradient head{ x0 - 4.5f, y0 - 4.5f, brass ? 0xFFD4BD7Fu : 0xFFCCD7D8u,
                         x0 + 1.8f, y0 + 4.5f, brass ? 0xFF463921u : 0xFF343F45u };
    fillEllipse(x0 - 4.5f, y0 - 4.5f, 9.0f, 9.0f, head);
    drawEllipse(x0 - 4.5f, y0 - 4.5f, 9.0f, 9.0f, 0xFF181D1Bu, 0.6f);
    drawLine(x0 - 2.8f, y0 + 1.5f, x0 + 2.8f, y0 - 1.5f, 0xFF101514u, 1.4f);   // slot
    drawLine(x0 - 2.3f, y0 + 2.2f, x0 + 2.8f, y0 - 0.6f, 0xFFECEBD5u, 0.55f);  // its glint
}
