// The canvas on Windows: shapes through GDI+, anti-aliased, with no
// transform at scale 1 and a world transform at any other; text through GDI,
// in device pixels, on the device context that the graphics object lends out
// for each text; the texture at a scale enlarged in our own code and copied
// through that device context too.

#include "panel/Canvas.h"

#include <windows.h>
#include <gdiplus.h>

#include <new>
#include <vector>

#include "panel/ImageEnlargement.h"
#include "panel/PanelScale.h"
#include "panel/PanelTexture.h"
#include "panel/WidgetGeometry.h"

struct CanvasImage {
    Gdiplus::Bitmap bitmap;
    const uint32_t* texturePixels = nullptr;  // a texture's words; null for other images

    // GdipCreateBitmapFromScan0 draws from the words themselves, without a copy.
    explicit CanvasImage(uint32_t* pixels)
        : bitmap(kPanelWidth, kPanelHeight, kTextureStrideBytes, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(pixels)),
          texturePixels(pixels)
    {
    }
    // A bitmap whose memory GDI+ keeps itself: opaque (32bppRGB) for layers,
    // whose text goes on through the device context GDI+ lends out, which
    // such a bitmap has at hand, so drawing text there costs no copy; with
    // premultiplied alpha for stamps, which GDI+ blends fastest.
    CanvasImage(int32_t width, int32_t height, Gdiplus::PixelFormat format) : bitmap(width, height, format) {}
};

struct CanvasContext {
    Gdiplus::Graphics graphics;
    double scale;        // device pixels per panel pixel
    DevicePixel corner;  // where the surface's top left pixel lies on the whole panel

    CanvasContext(HDC dc, double s) : graphics(dc), scale(s), corner{ 0, 0 } {}
    CanvasContext(Gdiplus::Image* image, double s, DevicePixel c) : graphics(image), scale(s), corner(c) {}
};
static_assert(sizeof(CanvasContext) <= kCanvasContextBytes);
static_assert(alignof(CanvasContext) <= 8);

namespace {

CanvasContext& contextOf(Canvas& canvas)
{
    return *std::launder(reinterpret_cast<CanvasContext*>(canvas.contextBytes));
}

const CanvasContext& contextOf(const Canvas& canvas)
{
    return *std::launder(reinterpret_cast<const CanvasContext*>(canvas.contextBytes));
}

Gdiplus::Graphics& graphicsOf(Canvas& canvas)
{
    return contextOf(canvas).graphics;
}

// GDI+ puts pixel centres on whole coordinates: panel pixel p spans p - 0.5
// to p + 0.5, so a panel coordinate u lies u + 0.5 pixels from the panel's
// edge. Scaled, that distance is s (u + 0.5) device pixels, which is device
// coordinate s u + (s - 1) / 2: panel pixel p then covers device pixels s p
// to s (p + 1), as the scaled panel must. A surface whose top left pixel
// lies at corner on the whole panel has everything moved by as much.
void setScaleTransform(Gdiplus::Graphics& graphics, double scale, DevicePixel corner)
{
    const auto s = static_cast<Gdiplus::REAL>(scale);
    const Gdiplus::REAL offset = 0.5f * (s - 1.0f);
    const Gdiplus::Matrix transform(s, 0.0f, 0.0f, s, offset - static_cast<Gdiplus::REAL>(corner.x),
                                    offset - static_cast<Gdiplus::REAL>(corner.y));
    graphics.SetTransform(&transform);
}

// Each canvas starts out the same: anti-aliased, and mapped to the scale.
void prepare(CanvasContext& context)
{
    context.graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    if (context.scale != 1.0 || context.corner.x != 0 || context.corner.y != 0) {
        setScaleTransform(context.graphics, context.scale, context.corner);
    }
}

// A top-down 32-bit DIB of width x height pixels.
BITMAPINFO topDownInfo(int32_t width, int32_t height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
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

CanvasImage* makeImage(int32_t width, int32_t height, Gdiplus::PixelFormat format)
{
    auto* image = new (std::nothrow) CanvasImage(width, height, format);
    if (image != nullptr && image->bitmap.GetLastStatus() != Gdiplus::Ok) {
        delete image;
        return nullptr;
    }
    return image;
}

}  // namespace

CanvasImage* makeLayerImage(int32_t width, int32_t height)
{
    return makeImage(width, height, PixelFormat32bppRGB);
}

CanvasImage* makeStampImage(int32_t width, int32_t height)
{
    CanvasImage* image = makeImage(width, height, PixelFormat32bppPARGB);
    if (image != nullptr) {
        // GDI+ promises nothing about a new bitmap's pixels.
        Gdiplus::Graphics graphics(&image->bitmap);
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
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

Canvas::Canvas(CanvasImage* image, double scale) : Canvas(image, scale, DevicePixel{ 0, 0 }) {}

Canvas::Canvas(CanvasImage* image, double scale, DevicePixel corner)
{
    prepare(*::new (contextBytes) CanvasContext(&image->bitmap, scale, corner));
}

Canvas::~Canvas()
{
    std::launder(reinterpret_cast<CanvasContext*>(contextBytes))->~CanvasContext();
}

double Canvas::deviceScale() const
{
    return contextOf(*this).scale;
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

void Canvas::drawTexture(CanvasImage* texture)
{
    if (texture == nullptr) return;
    CanvasContext& context = contextOf(*this);
    Gdiplus::Graphics& graphics = context.graphics;
    if (context.scale == 1.0) {
        graphics.DrawImage(&texture->bitmap, 0.0f, 0.0f, static_cast<Gdiplus::REAL>(kPanelWidth),
                           static_cast<Gdiplus::REAL>(kPanelHeight));
        return;
    }
    if (texture->texturePixels == nullptr) return;
    const int32_t width = scaledPanelWidth(context.scale);
    const int32_t height = scaledPanelHeight(context.scale);
    const std::vector<uint32_t> enlarged = enlargedPanelTexture(texture->texturePixels, context.scale);
    if (enlarged.empty()) return;  // missing, as a shape whose call fails
    // Every shape queued so far must be there before GDI copies over it.
    graphics.Flush(Gdiplus::FlushIntentionSync);
    const HDC dc = graphics.GetHDC();
    const BITMAPINFO info = topDownInfo(width, height);
    SetDIBitsToDevice(dc, -context.corner.x, -context.corner.y, static_cast<DWORD>(width),
                      static_cast<DWORD>(height), 0, 0, 0, static_cast<UINT>(height), enlarged.data(), &info,
                      DIB_RGB_COLORS);
    graphics.ReleaseHDC(dc);
}

void Canvas::drawStamp(CanvasImage* stamp, DevicePixel at)
{
    if (stamp == nullptr) return;
    CanvasContext& context = contextOf(*this);
    Gdiplus::Graphics& graphics = context.graphics;
    // Device pixels onto device pixels: no transform, and nothing sampled
    // between the stamp's pixels.
    Gdiplus::Matrix transform;
    graphics.GetTransform(&transform);
    const Gdiplus::InterpolationMode interpolation = graphics.GetInterpolationMode();
    graphics.ResetTransform();
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    const auto width = static_cast<INT>(stamp->bitmap.GetWidth());
    const auto height = static_cast<INT>(stamp->bitmap.GetHeight());
    graphics.DrawImage(&stamp->bitmap, Gdiplus::Rect(at.x - context.corner.x, at.y - context.corner.y, width, height),
                       0, 0, width, height, Gdiplus::UnitPixel);
    graphics.SetInterpolationMode(interpolation);
    graphics.SetTransform(&transform);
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
    const DevicePixel corner = contextOf(*this).corner;
    RECT rect{ r.left - corner.x, r.top - corner.y, r.right - corner.x, r.bottom - corner.y };
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (centred ? DT_CENTER : DT_LEFT);
    DrawTextW(dc, wideText, -1, &rect, format);

    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    graphics.ReleaseHDC(dc);
}
