#pragma once
// A drawing surface for one paint, anti-aliased, whose units are panel
// pixels. A canvas made with a display scale maps each panel pixel onto
// scale x scale device pixels and draws shapes and text at that size, so they
// stay sharp; only the texture is enlarged, smoothly. Each platform draws it
// in a source of its own: GDI+ with GDI text on Windows (CanvasGdiplus.cpp),
// Cairo on Linux (CanvasCairo.cpp). Every pen and brush is made for one shape
// and released right after it, and no call's result is checked: a shape
// whose call fails is simply missing.

#include <cstddef>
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

// A picture the platform keeps: the painter's texture and layers. Defined by
// each platform's canvas source.
struct CanvasImage;

// An opaque image of width x height device pixels, 4 bytes each; null when
// its memory is not to be had.
CanvasImage* makeLayerImage(int32_t width, int32_t height);
// An image that draws straight from kPanelWidth x kPanelHeight words of
// 0xAARRGGBB (see panel/PanelTexture.h), without a copy: the words must
// outlive it. Null when it cannot be made.
CanvasImage* makeTextureImage(uint32_t* pixels);
// A transparent image of width x height device pixels, with alpha, to draw
// one widget on and stamp it wherever the same widget stands (drawStamp);
// null when its memory is not to be had.
CanvasImage* makeStampImage(int32_t width, int32_t height);
void disposeImage(CanvasImage* image);

// A device pixel, counted in whole pixels right and down from the top left
// corner of the whole panel at a scale.
struct DevicePixel {
    int32_t x, y;
};

// What a finished paint is copied to, as the window system hands it over:
// a device context (HDC) on Windows, a cairo_t on Linux.
struct CanvasTarget {
    void* handle;
};

// The platform's drawing state behind one canvas, defined in its canvas
// source and made inside the canvas itself, so that making a canvas needs no
// memory of its own and cannot fail.
struct CanvasContext;
constexpr size_t kCanvasContextBytes = 32;

struct Canvas {
    alignas(8) unsigned char contextBytes[kCanvasContextBytes];

    // On a window's paint target, or on one of our images, which the
    // platform draws on much faster; scale is device pixels per panel pixel.
    // At 1 nothing maps the coordinates at all.
    explicit Canvas(CanvasTarget target, double scale = 1.0);
    explicit Canvas(CanvasImage* image, double scale = 1.0);
    // On an image that holds only part of the panel at the scale, the part
    // whose top left device pixel is corner: everything is drawn where it
    // would be drawn on the whole panel, moved left by corner.x and up by
    // corner.y device pixels.
    Canvas(CanvasImage* image, double scale, DevicePixel corner);
    ~Canvas();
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
    // Angles in degrees clockwise from the positive x axis (y grows downwards).
    void drawArc(float x, float y, float width, float height, float startDegrees, float sweepDegrees,
                 uint32_t colour, float penWidth);
    // A line along a dial's radius: from radius r1 to r2 around (x0, y0) at
    // angleDegrees from straight up, clockwise.
    void drawDialLine(float x0, float y0, double angleDegrees, double r1, double r2, uint32_t colour,
                      float penWidth);
    // Device pixels per panel pixel, as the canvas was made with.
    double deviceScale() const;

    // A texture image (makeTextureImage) over the whole panel. At a scale
    // it is enlarged by enlargeImage (panel/ImageEnlargement.h), its edge
    // pixels carried on to the panel's edges, and copied onto the surface
    // unblended.
    void drawTexture(CanvasImage* texture);
    // A stamp image at its own size in device pixels, blended with its
    // alpha, its top left pixel on device pixel at.
    void drawStamp(CanvasImage* stamp, DevicePixel at);

    // One line of UTF-8 text, centred vertically in the rectangle and clipped
    // to it, with no prefix processing. size is the character height in
    // pixels; the colour's alpha is dropped. face names a Windows face
    // ("Arial", "Consolas"); elsewhere its metric-compatible twin draws. At a
    // scale the text is set in device pixels: the rectangle's whole-pixel
    // edges and the size are scaled and rounded, and the line is laid out at
    // that size.
    void drawText(const char* text, float x, float y, float width, float height, int32_t size,
                  uint32_t colour, bool bold, bool centred, const char* face);

    // Copies the surface's top left width x height device pixels to the
    // target.
    void copyTo(CanvasTarget target, int32_t width, int32_t height);
    // Copies the top left width x height device pixels of an opaque image onto
    // the surface unchanged, whatever the scale.
    void copyFrom(CanvasImage* source, int32_t width, int32_t height);

    // The widgets, each in a source of its own. Knob, fader and bypass
    // switch come in two halves as well: what never changes with the value,
    // and what does, drawn in this order.
    void drawPlateButton(float x, float y, float width, const char* text, bool lit, int32_t appearance);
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
