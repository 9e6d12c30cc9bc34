#pragma once
// A drawing surface: a GDI+ graphics object, anti-aliased, with no
// transform, so world units are panel pixels. Shapes go through GDI+; text
// goes through GDI on the graphics object's device context, lent out for each
// text. Every pen and brush is made for one shape and released right after
// it, and no call's result is checked: a shape whose call fails is simply
// missing.

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>

// A linear gradient: colour1 at (x1, y1) changing to colour2 at (x2, y2), the
// same across that line and repeating beyond the two points.
struct Gradient {
    float x1, y1;
    uint32_t colour1;
    float x2, y2;
    uint32_t colour2;
};

// A vertical gradient over a shape of the given height starting at (x, y).
constexpr Gradient verticalGradient(float x, float y, float height, uint32_t top, uint32_t bottom)
{
    return { x, y, top, x, y + height, bottom };
}

struct Canvas {
    Gdiplus::Graphics graphics;

    // On a device context, or on a GDI+ bitmap. Under Wine, GDI+ draws on a
    // bitmap of its own several times faster than on a device context.
    explicit Canvas(HDC dc);
    explicit Canvas(Gdiplus::Image* surface);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Colours are 0xAARRGGBB; GDI+ blends them with their alpha. Rectangles and
    // ellipses take their bounding box as left, top, width, height.
    void fillRectangle(float x, float y, float width, float height, uint32_t colour);
    void fillRectangle(float x, float y, float width, float height, const Gradient& gradient);
    void fillEllipse(float x, float y, float width, float height, uint32_t colour);
    void fillEllipse(float x, float y, float width, float height, const Gradient& gradient);
    void drawEllipse(float x, float y, float width, float height, uint32_t colour, float penWidth);
    void drawLine(float x1, float y1, float x2, float y2, uint32_t colour, float penWidth);
    // Angles in degrees clockwise from the positive x axis, as GDI+ has them.
    void drawArc(float x, float y, float width, float height, float startDegrees, float sweepDegrees,
                 uint32_t colour, float penWidth);
    // A line along a dial's radius: from radius r1 to r2 around (x0, y0) at
    // angleDegrees from straight up, clockwise.
    void drawDialLine(float x0, float y0, double angleDegrees, double r1, double r2, uint32_t colour,
                      float penWidth);
    void drawImage(Gdiplus::Image* image, float x, float y, float width, float height);

    // One line of text, centred vertically in the rectangle and clipped to it,
    // with no prefix processing. size is the character height in pixels; the
    // colour's alpha is dropped.
    void drawText(const wchar_t* text, float x, float y, float width, float height, int32_t size,
                  uint32_t colour, bool bold, bool centred, const wchar_t* face);

    // Copies the surface's top left width x height pixels to dc.
    void copyTo(HDC dc, int32_t width, int32_t height);
    // Copies the top left width x height pixels of an opaque bitmap onto the
    // surface unchanged: the same result as drawImage, without its per-pixel
    // work.
    void copyFrom(Gdiplus::Image* source, int32_t width, int32_t height);

    // The widgets, each in a source of its own. Knob, fader and bypass
    // switch come in two halves as well: what never changes with the value,
    // and what does, drawn in this order.
    void drawPlateButton(float x, float y, float width, const wchar_t* text, bool lit, int32_t appearance);
    void drawScrew(float x0, float y0, bool brass);
    void drawKnob(float x0, float y0, double value, int32_t appearance, uint32_t scaleColour,
                  uint32_t pointerColour);
    void drawKnobBody(float x0, float y0, int32_t appearance, uint32_t scaleColour);
    void drawKnobPointer(float x0, float y0, double value, uint32_t pointerColour);
    void drawFader(float x0, float top, double value, uint32_t scaleColour, uint32_t pointerColour);
    void drawFaderTrack(float x0, float top, uint32_t scaleColour);
    void drawFaderHandle(float x0, float top, double value, uint32_t pointerColour);
    void drawBypassSwitch(bool processing, int32_t appearance, uint32_t labelColour);
    void drawBypassHousing(uint32_t labelColour);
    void drawBypassRocker(bool processing, int32_t appearance, uint32_t labelColour);
    void drawLed(float x0, float y0, bool on, bool amber);
};
