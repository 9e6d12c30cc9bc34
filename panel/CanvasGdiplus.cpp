// The canvas on Windows: shapes through GDI+, anti-aliased, with no
// transform at scale 1 and a world transform at any other; text through GDI,
// in device pixels, on the device context that the graphics object lends out
// for each text.

#include "panel/Canvas.h"

#include <windows.h>
#include <gdiplus.h>

#include <new>

#include "panel/PanelTexture.h"
#include "panel/WidgetGeometry.h"

struct CanvasImage {
    Gdiplus::Bitmap bitmap;

    // GdipCreateBitmapFromScan0 draws from the words themselves, without a copy.
    explicit CanvasImage(uint32_t* pixels)
        : bitmap(kPanelWidth, kPanelHeight, kTextureStrideBytes, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(pixels))
    {
    }
    // An opaque bitmap whose memory GDI+ keeps itself. Text goes onto it
    // through the device context GDI+ lends out, which such a bitmap has at
    // hand, so drawing text there costs no copy.
    CanvasImage(int32_t width, int32_t height) : bitmap(width, height, PixelFormat32bppRGB) {}
};

struct CanvasContext {
    Gdiplus::Graphics graphics;
    double scale;  // device pixels per panel pixel

    CanvasContext(HDC dc, double s) : graphics(dc), scale(s) {}
    CanvasContext(Gdiplus::Image* image, double s) : graphics(image), scale(s) {}
};
static_assert(sizeof(CanvasContext) <= kCanvasContextBytes);
static_assert(alignof(CanvasContext) <= 8);

namespace {

CanvasContext& contextOf(Canvas& canvas)
{
    return *std::launder(reinterpret_cast<CanvasContext*>(canvas.contextBytes));
}

Gdiplus::Graphics& graphicsOf(Canvas& canvas)
{
    return contextOf(canvas).graphics;
}

// GDI+ puts pixel centres on whole coordinates: panel pixel p spans p - 0.5
// to p + 0.5, so a panel coordinate u lies u + 0.5 pixels from the panel's
// edge. Scaled, that distance is s (u + 0.5) device pixels, which is device
// coordinate s u + (s - 1) / 2: panel pixel p then covers device pixels s p
// to s (p + 1), as the scaled panel must.
void setScaleTransform(Gdiplus::Graphics& graphics, double scale)
{
    const auto s = static_cast<Gdiplus::REAL>(scale);
    const Gdiplus::REAL offset = 0.5f * (s - 1.0f);
    const Gdiplus::Matrix transform(s, 0.0f, 0.0f, s, offset, offset);
    graphics.SetTransform(&transform);
}

// Each canvas starts out the same: anti-aliased, and mapped to the scale.
void prepare(CanvasContext& context)
{
    context.graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    if (context.scale != 1.0) setScaleTransform(context.graphics, context.scale);
}

Gdiplus::LinearGradientBrush makeGradientBrush(const Gradient& g)
{
    // The brush tiles beyond its two points (its default wrap mode).
    return Gdiplus::LinearGradientBrush(Gdiplus::PointF(g.x1, g.y1), Gdiplus::PointF(g.x2, g.y2),
                                        Gdiplus::Color(g.colour1), Gdiplus::Color(g.colour2));
}

COLORREF colourRef(uint32_t argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// Room for the longest text on the panel, the footer's credit line.
constexpr int kTextChars = 256;

}  // namespace

CanvasImage* makeLayerImage(int32_t width, int32_t height)
{
    auto* image = new (std::nothrow) CanvasImage(width, height);
    if (image != nullptr && image->bitmap.GetLastStatus() != Gdiplus::Ok) {
        delete image;
        return nullptr;
    }
    return image;
}

CanvasImage* makeTextureImage(uint32_t* pixels)
{
    return new (std::nothrow) CanvasImage(pixels);
}

void disposeImage(CanvasImage* image)
{
    delete image;
}

Canvas::Canvas(CanvasTarget target, double scale)
{
    prepare(*::new (contextBytes) CanvasContext(static_cast<HDC>(target.handle), scale));
}

Canvas::Canvas(CanvasImage* image, double scale)
{
    prepare(*::new (contextBytes) CanvasContext(&image->bitmap, scale));
}

Canvas::~Canvas()
{
    std::launder(reinterpret_cast<CanvasContext*>(contextBytes))->~CanvasContext();
}

void Canvas::copyTo(CanvasTarget target, int32_t width, int32_t height)
{
    Gdiplus::Graphics& graphics = graphicsOf(*this);
    graphics.Flush(Gdiplus::FlushIntentionSync);
    const HDC source = graphics.GetHDC();
    BitBlt(static_cast<HDC>(target.handle), 0, 0, width, height, source, 0, 0, SRCCOPY);
    graphics.ReleaseHDC(source);
}

void Canvas::copyFrom(CanvasImage* source, int32_t width, int32_t height)
{
    Canvas from(source);
    Gdiplus::Graphics& graphics = graphicsOf(*this);
    graphics.Flush(Gdiplus::FlushIntentionSync);
    const HDC target = graphics.GetHDC();
    from.copyTo(CanvasTarget{ target }, width, height);
    graphics.ReleaseHDC(target);
}

void Canvas::fillRectangle(float x, float y, float width, float height, uint32_t colour)
{
    Gdiplus::SolidBrush brush{ Gdiplus::Color(colour) };
    graphicsOf(*this).FillRectangle(&brush, x, y, width, height);
}

void Canvas::fillRectangle(float x, float y, float width, float height, const Gradient& gradient)
{
    Gdiplus::LinearGradientBrush brush = makeGradientBrush(gradient);
    graphicsOf(*this).FillRectangle(&brush, x, y, width, height);
}

void Canvas::fillEllipse(float x, float y, float width, float height, uint32_t colour)
{
    Gdiplus::SolidBrush brush{ Gdiplus::Color(colour) };
    graphicsOf(*this).FillEllipse(&brush, x, y, width, height);
}

void Canvas::fillEllipse(float x, float y, float width, float height, const Gradient& gradient)
{
    Gdiplus::LinearGradientBrush brush = makeGradientBrush(gradient);
    graphicsOf(*this).FillEllipse(&brush, x, y, width, height);
}

void Canvas::drawEllipse(float x, float y, float width, float height, uint32_t colour, float penWidth)
{
    Gdiplus::Pen pen(Gdiplus::Color(colour), penWidth);
    graphicsOf(*this).DrawEllipse(&pen, x, y, width, height);
}

void Canvas::drawLine(float x1, float y1, float x2, float y2, uint32_t colour, float penWidth)
{
    Gdiplus::Pen pen(Gdiplus::Color(colour), penWidth);
    graphicsOf(*this).DrawLine(&pen, x1, y1, x2, y2);
}

void Canvas::drawArc(float x, float y, float width, float height, float startDegrees, float sweepDegrees,
                     uint32_t colour, float penWidth)
{
    Gdiplus::Pen pen(Gdiplus::Color(colour), penWidth);
    graphicsOf(*this).DrawArc(&pen, x, y, width, height, startDegrees, sweepDegrees);
}

void Canvas::drawImage(CanvasImage* image, float x, float y, float width, float height)
{
    Gdiplus::Graphics& graphics = graphicsOf(*this);
    if (contextOf(*this).scale == 1.0) {
        graphics.DrawImage(&image->bitmap, x, y, width, height);
        return;
    }
    // Enlarging samples between the image's pixels, and beyond its edge
    // pixels at the rim: mirrored tiles give the edge pixels there, where
    // the default would fade them into transparent black. The rectangle's
    // corners are pixel centres to GDI+, so the scaled rectangle would leave
    // its top row and left column of device pixels out: a margin of half a
    // panel pixel all round, with the matching margin of the image's mirror
    // beyond its edges, covers them and keeps the image where it was.
    Gdiplus::ImageAttributes edges;
    edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    const auto imageWidth = static_cast<Gdiplus::REAL>(image->bitmap.GetWidth());
    const auto imageHeight = static_cast<Gdiplus::REAL>(image->bitmap.GetHeight());
    constexpr Gdiplus::REAL kMargin = 0.5f;
    const Gdiplus::REAL marginX = kMargin * imageWidth / width;
    const Gdiplus::REAL marginY = kMargin * imageHeight / height;
    const Gdiplus::RectF to(x - kMargin, y - kMargin, width + 2.0f * kMargin, height + 2.0f * kMargin);
    graphics.DrawImage(&image->bitmap, to, -marginX, -marginY, imageWidth + 2.0f * marginX,
                       imageHeight + 2.0f * marginY, Gdiplus::UnitPixel, &edges);
}

void Canvas::drawText(const char* text, float x, float y, float width, float height, int32_t size,
                      uint32_t colour, bool bold, bool centred, const char* face)
{
    wchar_t wideText[kTextChars];
    if (MultiByteToWideChar(CP_UTF8, 0, text, -1, wideText, kTextChars) == 0) wideText[0] = L'\0';
    wchar_t wideFace[LF_FACESIZE];
    if (MultiByteToWideChar(CP_UTF8, 0, face, -1, wideFace, LF_FACESIZE) == 0) wideFace[0] = L'\0';

    // GDI draws straight onto the bitmap, so every shape queued so far must be
    // there first or it would land on top of the text.
    Gdiplus::Graphics& graphics = graphicsOf(*this);
    graphics.Flush(Gdiplus::FlushIntentionSync);
    const HDC dc = graphics.GetHDC();

    // GDI knows nothing of the graphics object's transform: the text is set
    // in device pixels, at the scaled size in the scaled rectangle.
    const double scale = contextOf(*this).scale;
    const HFONT font = CreateFontW(-scaledTextSize(size, scale), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                                   FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                   0, wideFace);
    const HGDIOBJ oldFont = SelectObject(dc, font);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, colourRef(colour));

    const TextRect r = scaledTextRect(textRect(x, y, width, height), scale);
    RECT rect{ r.left, r.top, r.right, r.bottom };
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (centred ? DT_CENTER : DT_LEFT);
    DrawTextW(dc, wideText, -1, &rect, format);

    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    graphics.ReleaseHDC(dc);
}
