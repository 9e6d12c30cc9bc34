// The canvas on Linux: shapes and text through Cairo on image surfaces,
// drawn as the Windows canvas draws them with GDI+ and GDI, so that the
// shared painter gives the same panel on both. At a display scale Cairo's
// user space is panel pixels scaled onto the device; text, as on Windows, is
// set in device pixels.

#include "panel/Canvas.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "panel/ImageEnlargement.h"
#include "panel/PanelScale.h"
#include "panel/PanelTexture.h"
#include "panel/WidgetGeometry.h"

struct CanvasImage {
    cairo_surface_t* surface;
};

// One reference to the context drawn on, with its state saved on entry and
// restored on exit, so a window's context goes back as it came.
struct CanvasContext {
    cairo_t* cr;
    double scale;        // device pixels per panel pixel
    DevicePixel corner;  // where the surface's top left pixel lies on the whole panel
};
static_assert(sizeof(CanvasContext) <= kCanvasContextBytes);
static_assert(alignof(CanvasContext) <= 8);

namespace {

constexpr double kPi = 3.141592653589793;

// GDI+ puts pixel centres on whole coordinates (its default pixel offset
// mode), so a 1-pixel line along y = 112 covers pixel row 112 alone, and a
// dial drawn around (625, 454) is centred on that pixel. Cairo's pixel
// centres lie half a pixel further right and down: lines, arcs and ellipses
// move there. Rectangles keep their edges on pixel edges, filling the whole
// pixels they are laid out on, as in the Windows panel; the layers rely on
// that when they draw a rectangle's rows again (panel/PanelDrawing.h).
constexpr double kPixelCentre = 0.5;

CanvasContext& contextOf(Canvas& canvas)
{
    return *std::launder(reinterpret_cast<CanvasContext*>(canvas.contextBytes));
}

const CanvasContext& contextOf(const Canvas& canvas)
{
    return *std::launder(reinterpret_cast<const CanvasContext*>(canvas.contextBytes));
}

cairo_t* cairoOf(Canvas& canvas)
{
    return contextOf(canvas).cr;
}

// Saves the context's state and maps panel pixels onto the scale's device
// pixels; panel pixel p then covers device pixels s p to s (p + 1). A
// surface whose top left pixel lies at corner on the whole panel has
// everything moved by as much.
void prepare(const CanvasContext& context)
{
    cairo_save(context.cr);
    if (context.corner.x != 0 || context.corner.y != 0) {
        cairo_translate(context.cr, -context.corner.x, -context.corner.y);
    }
    if (context.scale != 1.0) cairo_scale(context.cr, context.scale, context.scale);
}

// Undoes prepare's scale within a cairo_save, for what is drawn in device
// pixels; its move to the corner stays. Dividing the matrix, rather than
// scaling by 1 / s, gives an image's identity matrix back exactly, so text
// set on whole device pixels stays on them.
void unscale(const CanvasContext& context)
{
    if (context.scale == 1.0) return;
    cairo_matrix_t m;
    cairo_get_matrix(context.cr, &m);
    m.xx /= context.scale;
    m.yx /= context.scale;
    m.xy /= context.scale;
    m.yy /= context.scale;
    cairo_set_matrix(context.cr, &m);
}

double channel(uint32_t argb, int shift)
{
    return static_cast<double>((argb >> shift) & 0xFFu) / 255.0;
}

void setColour(cairo_t* cr, uint32_t argb)
{
    cairo_set_source_rgba(cr, channel(argb, 16), channel(argb, 8), channel(argb, 0), channel(argb, 24));
}

// GDI+'s linear gradient brush repeats its two colours beyond its two points
// (its default tile wrap) and blends them unpremultiplied, as pixman does.
// It cannot be made with two equal points, and the shape is then missing:
// the result is false and the source is left alone. offset moves the
// gradient with its shape.
bool setGradient(cairo_t* cr, const Gradient& g, double offset)
{
    if (g.x1 == g.x2 && g.y1 == g.y2) return false;
    cairo_pattern_t* pattern =
        cairo_pattern_create_linear(g.x1 + offset, g.y1 + offset, g.x2 + offset, g.y2 + offset);
    cairo_pattern_add_color_stop_rgba(pattern, 0.0, channel(g.colour1, 16), channel(g.colour1, 8),
                                      channel(g.colour1, 0), channel(g.colour1, 24));
    cairo_pattern_add_color_stop_rgba(pattern, 1.0, channel(g.colour2, 16), channel(g.colour2, 8),
                                      channel(g.colour2, 0), channel(g.colour2, 24));
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    return true;
}

// The ellipse in the box as a closed path, centred as GDI+ centres it. A
// box without area has none: scaling by zero would put the context in an
// error state for good.
bool ellipsePath(cairo_t* cr, float x, float y, float width, float height)
{
    if (!(width > 0.0f && height > 0.0f)) return false;
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, x + kPixelCentre + 0.5 * width, y + kPixelCentre + 0.5 * height);
    cairo_scale(cr, 0.5 * width, 0.5 * height);
    cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);  // the path stays, in device coordinates
    return true;
}

void stroke(cairo_t* cr, uint32_t colour, float penWidth)
{
    setColour(cr, colour);
    cairo_set_line_width(cr, penWidth);
    cairo_stroke(cr);
}

// GDI+ measures an arc's angles on the ellipse as drawn; Cairo's arc takes
// them on the unit circle that is scaled into the ellipse. On a circle the
// two agree.
double circleAngle(double degrees, double rx, double ry)
{
    const double a = degrees * kPi / 180.0;
    return std::atan2(rx * std::sin(a), ry * std::cos(a));
}

// The Windows faces and the metric-compatible Liberation faces
// (fonts-liberation) that draw for them here: the same advance widths and
// line heights, so texts take the same room on both panels.
struct FaceTwin {
    const char* windowsFace;
    const char* linuxFace;
};
constexpr FaceTwin kFaceTwins[] = {
    { "Arial", "Liberation Sans" },
    { "Consolas", "Liberation Mono" },
};

const char* linuxFace(const char* face)
{
    for (const FaceTwin& twin : kFaceTwins) {
        if (std::strcmp(face, twin.windowsFace) == 0) return twin.linuxFace;
    }
    return face;
}

// Text as GDI draws it on a memory bitmap: grey anti-aliasing (no colour
// fringes, whatever the pixel order of the screen); full hinting, by the
// font's own instructions, which fits the stems and heights of 8 to 11
// pixel capitals to whole pixels where slight hinting leaves their stems
// blurred; and advances in whole pixels, as GDI's are.
void setTextFont(cairo_t* cr, const char* face, int32_t size, bool bold, bool hintedMetrics)
{
    cairo_select_font_face(cr, linuxFace(face), CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, hintedMetrics ? CAIRO_HINT_METRICS_ON : CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// GDI's cell: ascent and descent each rounded to whole pixels from the
// font's design values at this size (the Liberation faces carry no table of
// hinted heights). Cairo gives the design values when metrics are not hinted.
struct TextCell {
    int32_t ascent, descent;
};

TextCell textCell(cairo_t* cr, const char* face, int32_t size, bool bold)
{
    setTextFont(cr, face, size, bold, false);
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    return { static_cast<int32_t>(std::floor(extents.ascent + 0.5)),
             static_cast<int32_t>(std::floor(extents.descent + 0.5)) };
}

// The surface as a canvas image, which then owns it; null, the surface
// destroyed, when either cannot be had.
CanvasImage* imageOfSurface(cairo_surface_t* surface)
{
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto* image = new (std::nothrow) CanvasImage{ surface };
    if (image == nullptr) cairo_surface_destroy(surface);
    return image;
}

}  // namespace

CanvasImage* makeLayerImage(int32_t width, int32_t height)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    return imageOfSurface(surface);
}

CanvasImage* makeTextureImage(uint32_t* pixels)
{
    // The texture is opaque, so its straight 0xAARRGGBB words are also the
    // premultiplied ones Cairo's ARGB32 format holds.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, kPanelWidth, kPanelHeight, kTextureStrideBytes);
    return imageOfSurface(surface);
}

CanvasImage* makeStampImage(int32_t width, int32_t height)
{
    // A new image surface is transparent black.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    return imageOfSurface(surface);
}

void disposeImage(CanvasImage* image)
{
    if (image == nullptr) return;
    cairo_surface_destroy(image->surface);
    delete image;
}

// Without a target or an image the context is Cairo's inert one, on which
// every drawing call does nothing.
Canvas::Canvas(CanvasTarget target, double scale)
{
    auto* handle = static_cast<cairo_t*>(target.handle);
    prepare(*::new (contextBytes) CanvasContext{
        handle != nullptr ? cairo_reference(handle) : cairo_create(nullptr), scale, DevicePixel{ 0, 0 } });
}

Canvas::Canvas(CanvasImage* image, double scale) : Canvas(image, scale, DevicePixel{ 0, 0 }) {}

Canvas::Canvas(CanvasImage* image, double scale, DevicePixel corner)
{
    prepare(*::new (contextBytes)
                CanvasContext{ cairo_create(image != nullptr ? image->surface : nullptr), scale, corner });
}

Canvas::~Canvas()
{
    auto* context = std::launder(reinterpret_cast<CanvasContext*>(contextBytes));
    cairo_restore(context->cr);
    cairo_destroy(context->cr);
    context->~CanvasContext();
}

double Canvas::deviceScale() const
{
    return contextOf(*this).scale;
}

void Canvas::copyTo(CanvasTarget target, int32_t width, int32_t height)
{
    auto* to = static_cast<cairo_t*>(target.handle);
    if (to == nullptr) return;
    cairo_save(to);
    cairo_set_operator(to, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(to, cairo_get_target(cairoOf(*this)), 0.0, 0.0);
    cairo_rectangle(to, 0.0, 0.0, width, height);
    cairo_fill(to);
    cairo_restore(to);
}

void Canvas::copyFrom(CanvasImage* source, int32_t width, int32_t height)
{
    if (source == nullptr) return;
    cairo_t* cr = cairoOf(*this);
    cairo_save(cr);
    unscale(contextOf(*this));
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source->surface, 0.0, 0.0);
    cairo_rectangle(cr, 0.0, 0.0, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Canvas::fillRectangle(float x, float y, float width, float height, uint32_t colour)
{
    cairo_t* cr = cairoOf(*this);
    setColour(cr, colour);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
}

void Canvas::fillRectangle(float x, float y, float width, float height, const Gradient& gradient)
{
    cairo_t* cr = cairoOf(*this);
    if (!setGradient(cr, gradient, 0.0)) return;
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
}

void Canvas::fillEllipse(float x, float y, float width, float height, uint32_t colour)
{
    cairo_t* cr = cairoOf(*this);
    if (!ellipsePath(cr, x, y, width, height)) return;
    setColour(cr, colour);
    cairo_fill(cr);
}

void Canvas::fillEllipse(float x, float y, float width, float height, const Gradient& gradient)
{
    cairo_t* cr = cairoOf(*this);
    if (!setGradient(cr, gradient, kPixelCentre) || !ellipsePath(cr, x, y, width, height)) return;
    cairo_fill(cr);
}

void Canvas::drawEllipse(float x, float y, float width, float height, uint32_t colour, float penWidth)
{
    cairo_t* cr = cairoOf(*this);
    if (!ellipsePath(cr, x, y, width, height)) return;
    stroke(cr, colour, penWidth);
}

void Canvas::drawLine(float x1, float y1, float x2, float y2, uint32_t colour, float penWidth)
{
    cairo_t* cr = cairoOf(*this);
    cairo_new_path(cr);
    cairo_move_to(cr, x1 + kPixelCentre, y1 + kPixelCentre);
    cairo_line_to(cr, x2 + kPixelCentre, y2 + kPixelCentre);
    stroke(cr, colour, penWidth);
}

void Canvas::drawArc(float x, float y, float width, float height, float startDegrees, float sweepDegrees,
                     uint32_t colour, float penWidth)
{
    if (!(width > 0.0f && height > 0.0f)) return;
    if (std::fabs(sweepDegrees) >= 360.0f) {
        drawEllipse(x, y, width, height, colour, penWidth);
        return;
    }
    const double rx = 0.5 * width;
    const double ry = 0.5 * height;
    const double start = circleAngle(startDegrees, rx, ry);
    // The end taken round the same way and about as far as the sweep goes.
    double end = circleAngle(static_cast<double>(startDegrees) + sweepDegrees, rx, ry);
    const double sweep = sweepDegrees * kPi / 180.0;
    end += 2.0 * kPi * std::round((start + sweep - end) / (2.0 * kPi));

    cairo_t* cr = cairoOf(*this);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, x + kPixelCentre + rx, y + kPixelCentre + ry);
    cairo_scale(cr, rx, ry);
    if (sweep >= 0.0) {
        cairo_arc(cr, 0.0, 0.0, 1.0, start, end);
    } else {
        cairo_arc_negative(cr, 0.0, 0.0, 1.0, start, end);
    }
    cairo_restore(cr);
    stroke(cr, colour, penWidth);
}

void Canvas::drawTexture(CanvasImage* texture)
{
    if (texture == nullptr) return;
    const CanvasContext& context = contextOf(*this);
    cairo_t* cr = context.cr;
    if (context.scale == 1.0) {
        cairo_save(cr);
        cairo_set_source_surface(cr, texture->surface, 0.0, 0.0);
        cairo_paint(cr);
        cairo_restore(cr);
        return;
    }
    const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(texture->surface));
    if (pixels == nullptr) return;
    const int32_t width = scaledPanelWidth(context.scale);
    const int32_t height = scaledPanelHeight(context.scale);
    std::vector<uint32_t> enlarged = enlargedPanelTexture(pixels, context.scale);
    if (enlarged.empty()) return;  // missing, as a shape whose drawing fails
    // Opaque, so its straight words are also premultiplied ones.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(enlarged.data()), CAIRO_FORMAT_ARGB32, width, height, width * 4);
    cairo_save(cr);
    unscale(context);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface, 0.0, 0.0);
    cairo_rectangle(cr, 0.0, 0.0, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

void Canvas::drawStamp(CanvasImage* stamp, DevicePixel at)
{
    if (stamp == nullptr) return;
    const CanvasContext& context = contextOf(*this);
    cairo_t* cr = context.cr;
    cairo_save(cr);
    unscale(context);
    cairo_set_source_surface(cr, stamp->surface, at.x, at.y);
    cairo_paint(cr);
    cairo_restore(cr);
}

void Canvas::drawText(const char* text, float x, float y, float width, float height, int32_t size,
                      uint32_t colour, bool bold, bool centred, const char* face)
{
    if (text == nullptr || face == nullptr || size <= 0) return;
    const CanvasContext& context = contextOf(*this);
    cairo_t* cr = context.cr;
    cairo_save(cr);

    // As GDI sets it: in device pixels, at the scaled size in the scaled
    // rectangle, so the glyphs are hinted and laid out for the size they
    // are shown at.
    unscale(context);
    size = scaledTextSize(size, context.scale);
    const TextRect r = scaledTextRect(textRect(x, y, width, height), context.scale);
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(cr);

    const TextCell cell = textCell(cr, face, size, bold);
    setTextFont(cr, face, size, bold, true);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    const auto textWidth = static_cast<int32_t>(std::lround(extents.x_advance));

    // Where DrawTextW puts a single line: the cell centred with whole-pixel
    // divisions, the line centred on the rectangle or at its left edge.
    const int32_t cellHeight = cell.ascent + cell.descent;
    const int32_t left = centred ? (r.left + r.right - textWidth) / 2 : r.left;
    const int32_t top = r.top + (r.bottom - r.top) / 2 - cellHeight / 2;

    cairo_set_source_rgb(cr, channel(colour, 16), channel(colour, 8), channel(colour, 0));
    cairo_move_to(cr, left, top + cell.ascent);
    cairo_show_text(cr, text);
    cairo_new_path(cr);
    cairo_restore(cr);
}
