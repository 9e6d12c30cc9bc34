/*
 * Draws a vertical fader from filled rectangles and straight lines, in two halves: the panel puts
 * the fixed track on its base layer and the handle on its value layer. Both halves take the same
 * x0 and top; only the handle depends on the value, which becomes one reference height that all
 * its parts are placed from. The track must come first, because the handle paints over it.
 */
#include <cstdint>

#include "panel/Canvas.h"
#include "panel/WidgetGeometry.h"

void Canvas::drawFader(float x0, float top, double value, uint32_t scaleColour, uint32_t pointerColour)
{
    drawFaderTrack(x0, top, scaleColour);
    drawFaderHandle(x0, top, value, pointerColour);
}

void Canvas::drawFaderTrack(float x0, float top, uint32_t scaleColour)
{
    fillRectangle(x0 - 34.0f, top - 11.0f, 68.0f, 110.0f,
                  verticalGradient(x0 - 34.0f, top - 11.0f, 110.0f, 0x50B4BFC5u, 0x5AECF1F3u));

    // Eleven tick pairs over the travel, long ones at both ends and midway.
    for (int32_t i = 0; i <= 10; ++i) {
        // The ten steps end at top + 86, so the slot, from top - 5 to top + 91, runs 5 past the
        // outer ticks.
        const float y = top + 8.6f * static_cast<float>(i);
        const bool major = i % 5 == 0;
        const float n = major ? 11.0f : 5.0f;
        const float width = major ? 1.0f : 0.6f;
        drawLine(x0 - 19.0f - n, y, x0 - 19.0f, y, scaleColour, width);
        drawLine(x0 + 19.0f, y, x0 + 19.0f + n, y, scaleColour, width);
    }

    drawLine(x0 - 4.0f, top - 5.0f, x0 - 4.0f, top + 91.0f, 0xFF68747Bu, 1.5f);
    drawLine(x0 + 5.0f, top - 5.0f, x0 + 5.0f, top + 91.0f, 0xFFF3F8FAu, 1.3f);
    fillRectangle(x0 - 3.0f, top - 5.0f, 7.0f, 96.0f, 0xFF0C151Au);
    drawLine(x0 - 2.0f, top - 4.0f, x0 - 2.0f, top + 90.0f, 0xFF03080Du, 1.0f);
}

// All of this must stay inside kFaderHandleBox in PanelDrawing.cpp, or a stamped handle loses its
// edges.
void Canvas::drawFaderHandle(float x0, float top, double value, uint32_t pointerColour)
{
    const float h = faderHandleHeight(top, value);

    // Stacked translucent layers give the handle a soft shadow around and
    // a little below it.
    for (int32_t j = 5; j >= 0; --j) {
        const float s = static_cast<float>(j);
        // The largest layer, j = 5, spans x0 - 22.5 to x0 + 24.5 and h - 7 to h + 19. Where all
        // six overlap, their alpha of 12 adds up to about 25 %.
        fillRectangle(x0 - 19.0f - 0.7f * s, h - 5.0f - 0.4f * s, 40.0f + 1.4f * s, 22.0f + 0.8f * s,
                      0x0C000000u);
    }

    fillRectangle(x0 - 19.0f, h - 12.0f, 38.0f, 26.0f,
                  verticalGradient(x0 - 19.0f, h - 12.0f, 26.0f, 0xFF1B252Cu, 0xFF687A85u));
    // Ends 4 above the darker fill beneath, which stays visible as a lower lip.
    fillRectangle(x0 - 18.0f, h - 12.0f, 36.0f, 22.0f,
                  verticalGradient(x0 - 18.0f, h - 12.0f, 22.0f, 0xFFFCFDFAu, 0xFF718490u));
    fillRectangle(x0 - 17.0f, h - 10.0f, 34.0f, 8.0f,
                  verticalGradient(x0 - 17.0f, h - 10.0f, 8.0f, 0xFFF8F9F4u, 0xFFBFCCD4u));
    fillRectangle(x0 - 17.0f, h, 34.0f, 9.0f, verticalGradient(x0 - 17.0f, h, 9.0f, 0xFFA1B3BEu, 0xFFEDF3F6u));
    // The groove at g = 0 disappears under the index line's shadow, which covers h - 2.7 to h +
    // 0.7.
    for (int32_t g = -2; g <= 2; ++g) {
        const float y = h + 3.0f * static_cast<float>(g);
        drawLine(x0 - 15.0f, y, x0 + 15.0f, y, 0x504F6472u, 0.7f);
    }

    // The index line sits one pixel above the reference height, on a darker
    // shadow line.
    drawLine(x0 - 17.0f, h - 1.0f, x0 + 17.0f, h - 1.0f, 0xFF101F28u, 3.4f);
    drawLine(x0 - 16.0f, h - 1.0f, x0 + 16.0f, h - 1.0f, pointerColour, 1.7f);
    drawLine(x0 - 18.0f, h - 12.0f, x0 + 17.0f, h - 12.0f, 0xFFFFFFFFu, 1.0f);
    drawLine(x0 - 18.0f, h + 10.0f, x0 + 18.0f, h + 10.0f, 0xFF516674u, 1.0f);
}
