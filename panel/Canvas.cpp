/*
 * Carries out drawing calls with GDI+ for shapes and images, and with GDI for text and surface
 * copies. Both work on one Graphics object, set to anti-aliasing at construction. Text and copies
 * flush it, borrow its device context and release that before GDI+ draws again, because Graphics
 * calls fail while the context is out. Pens, brushes and fonts last for one call.
 */
#include "panel/Canvas.h"

#include "panel/WidgetGeometry.h"

namespace {

// GDI+ brushes cannot be copied. Returning an unnamed temporary builds the brush directly in the
// caller's variable; a named local would not compile.
Gdiplus::LinearGradientBrush makeGradientBrush(const Gradient& g)
{
    // The brush tiles beyond its two points (its default wrap mode).
    return Gdiplus::LinearGradientBrush(Gdiplus::PointF(g.x1, g.y1), Gdiplus::PointF(g.x2, g.y2),
                                        Gdiplus::Color(g.colour1), Gdiplus::Color(g.colour2));
}

// COLORREF keeps red in its lowest byte, the reverse of the argument: 0xFFF3B24D becomes
// 0x004DB2F3.
COLORREF colourRef(uint32_t argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

}  // namespace

Canvas::Canvas(HDC dc) : graphics(dc)
{
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
}

Canvas::Canvas(Gdiplus::Image* surface) : graphics(surface)
{
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
}

void Canvas::copyTo(HDC dc, int32_t width, int32_t height)
{
    // Shapes still queued in GDI+ would be missing from the blit.
    graphics.Flush(Gdiplus::FlushIntentionSync);
    const HDC source = graphics.GetHDC();
    BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY);
    graphics.ReleaseHDC(source);
}

void Canvas::copyFrom(Gdiplus::Image* source, int32_t width, int32_t height)
{
    // The source gets a temporary canvas, so copyTo can flush it and borrow its context while this
    // surface's context is held here as the target.
    Canvas from(source);
    // Earlier shapes must land now, or they could appear over the copied picture.
    graphics.Flush(Gdiplus::FlushIntentionSync);
    const HDC target = graphics.GetHDC();
    from.copyTo(target, width, height);
    graphics.ReleaseHDC(target);
}

void Canvas::fillRectangle(float x, float y, float width, float height, uint32_t colour)
{
    // The braces matter: with parentheses this line would declare a function.
    Gdiplus::SolidBrush brush{ Gdiplus::Color(colour) };
    graphics.FillRectangle(&brush, x, y, width, height);
}

// The gradient's points are canvas coordinates, not offsets from the rectangle, so they must move
// along with it.
void Canvas::fillRectangle(float x, float y, float width, float height, const Gradient& gradient)
{
    Gdiplus::LinearGradientBrush brush = makeGradientBrush(gradient);
    graphics.FillRectangle(&brush, x, y, width, height);
}

void Canvas::fillEllipse(float x, float y, float width, float height, uint32_t colour)
{
    Gdiplus::SolidBrush brush{ Gdiplus::Color(colour) };
    graphics.FillEllipse(&brush, x, y, width, height);
}

void Canvas::fillEllipse(float x, float y, float width, float height, const Gradient& gradient)
{
    Gdiplus::LinearGradientBrush brush = makeGradientBrush(gradient);
    graphics.FillEllipse(&brush, x, y, width, height);
}

// The pen is centred on the outline, so half its width falls outside the box.
void Canvas::drawEllipse(float x, float y, float width, float height, uint32_t colour, float penWidth)
{
    Gdiplus::Pen pen(Gdiplus::Color(colour), penWidth);
    graphics.DrawEllipse(&pen, x, y, width, height);
}

void Canvas::drawLine(float x1, float y1, float x2, float y2, uint32_t colour, float penWidth)
{
    Gdiplus::Pen pen(Gdiplus::Color(colour), penWidth);
    graphics.DrawLine(&pen, x1, y1, x2, y2);
}

void Canvas::drawArc(float x, float y, float width, float height, float startDegrees, float sweepDegrees,
                     uint32_t colour, float penWidth)
{
    Gdiplus::Pen pen(Gdiplus::Color(colour), penWidth);
    graphics.DrawArc(&pen, x, y, width, height, startDegrees, sweepDegrees);
}

void Canvas::drawDialLine(float x0, float y0, double angleDegrees, double r1, double r2, uint32_t colour,
                          float penWidth)
{
    const PanelPoint inner = dialPoint(x0, y0, angleDegrees, r1);
    const PanelPoint outer = dialPoint(x0, y0, angleDegrees, r2);
    drawLine(static_cast<float>(inner.x), static_cast<float>(inner.y), static_cast<float>(outer.x),
             static_cast<float>(outer.y), colour, penWidth);
}

// The image is stretched to fill the rectangle; its proportions are not kept.
void Canvas::drawImage(Gdiplus::Image* image, float x, float y, float width, float height)
{
    graphics.DrawImage(image, x, y, width, height);
}

void Canvas::drawText(const wchar_t* text, float x, float y, float width, float height, int32_t size,
                      uint32_t colour, bool bold, bool centred, const wchar_t* face)
{
    // GDI draws straight onto the bitmap, so every shape queued so far must be
    // there first or it would land on top of the text.
    graphics.Flush(Gdiplus::FlushIntentionSync);
    const HDC dc = graphics.GetHDC();

    // A negative height selects by character height; a positive one would mean the whole cell,
    // including internal leading, and give smaller letters.
    const HFONT font = CreateFontW(-size, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                   0, face);
    const HGDIOBJ oldFont = SelectObject(dc, font);
    // Otherwise GDI would fill the background behind the letters.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, colourRef(colour));

    const TextRect r = textRect(x, y, width, height);
    RECT rect{ r.left, r.top, r.right, r.bottom };
    // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand from
    // becoming an underline.
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (centred ? DT_CENTER : DT_LEFT);
    DrawTextW(dc, text, -1, &rect, format);

    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    // The font must be deselected before it is deleted, since GDI does not free an object still
    // selected into a context.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    graphics.ReleaseHDC(dc);
}
