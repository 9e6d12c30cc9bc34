#pragma once
// Geometry the widgets share, kept free of any drawing so it can be checked
// on its own. Dial angles are degrees from straight up, clockwise positive.

#include <cstdint>

struct PanelPoint {
    double x, y;
};

// The point at angleDegrees and radius around (x0, y0).
PanelPoint dialPoint(double x0, double y0, double angleDegrees, double radius);

// A text rectangle in whole pixels, right and bottom exclusive.
struct TextRect {
    int32_t left, top, right, bottom;
};

// Edges truncated towards zero; x + width and y + height are summed in single
// precision first.
TextRect textRect(float x, float y, float width, float height);

// Where a text rectangle and a character height in panel pixels fall in
// device pixels at a display scale: each edge, and the height, scaled and
// rounded to the nearest whole pixel. At scale 1 they are unchanged.
TextRect scaledTextRect(const TextRect& r, double scale);
int32_t scaledTextSize(int32_t size, double scale);

// Knob pointer: -135 degrees at value 0 through straight up to +135 at 1.
double knobPointerAngle(double value);

// Fader handle's reference height: top + 86 at value 0, top at value 1, formed
// in single precision. The index line is drawn one pixel above it.
float faderHandleHeight(float top, double value);

// The lowest edge of anything the handle draws: its outermost shadow layer,
// 19 below the reference height.
float faderHandleBottom(float top, double value);

// Colour of knurl stroke k (0 to 47, 7.5 degrees apart from straight up),
// lit from the upper left; warmer in "VINTAGE".
uint32_t knurlColour(int32_t k, int32_t appearance);
