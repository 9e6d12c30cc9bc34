// The canvas on Windows: shapes through GDI+, anti-aliased, with no
// transform; text through GDI on the device context that the graphics object
// lends out for each text.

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
    CanvasImage() : bitmap(kPanelWidth, kPanelHeight, PixelFormat32bppRGB) {}
};

struct CanvasContext {
    Gdiplus::Graphics graphics;

    explicit CanvasContext(HDC dc) : graphics(dc) {}
    explicit CanvasContext(Gdiplus::Image* image) : graphics(image) {}
};
static_assert(sizeof(CanvasContext) <= kCanvasContextBytes);
static_assert(alignof(CanvasContext) <= 8);

namespace {

Gdiplus::Graphics& graphicsOf(Canvas& canvas)
{
    return std::launder(reinterpret_cast<CanvasContext*>(canvas.contextBytes))->graphics;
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

CanvasImage* makeLayerImage()
{
    auto* image = new (std::nothrow) CanvasImage;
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

Canvas::Canvas(CanvasTarget target)
{
    auto* context = ::new (contextBytes) CanvasContext(static_cast<HDC>(target.handle));
    context->graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
}

Canvas::Canvas(CanvasImage* image)
{
    auto* context = ::new (contextBytes) CanvasContext(&image->bitmap);
    context->graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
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
    graphicsOf(*this).DrawImage(&image->bitmap, x, y, width, height);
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

    const HFONT font = CreateFontW(-size, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                   0, wideFace);
    const HGDIOBJ oldFont = SelectObject(dc, font);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, colourRef(colour));

    const TextRect r = textRect(x, y, width, height);
    RECT rect{ r.left, r.top, r.right, r.bottom };
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (centred ? DT_CENTER : DT_LEFT);
    DrawTextW(dc, wideText, -1, &rect, format);

    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    graphics.ReleaseHDC(dc);
}
