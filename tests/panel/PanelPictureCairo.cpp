// The paint tests' pictures on Linux: paints onto a Cairo context on a
// 24-bit image surface, as the editor paints onto a context on its window.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>

#include "panel/Canvas.h"
#include "panel/PanelDrawing.h"
#include "tests/panel/PanelPicture.h"

namespace {

// A 24-bit surface of the panel's size at a scale, and a context on it.
struct TargetSurface {
    int32_t width, height;
    cairo_surface_t* surface;
    cairo_t* cr;

    explicit TargetSurface(double scale)
        : width(scaledPanelWidth(scale)), height(scaledPanelHeight(scale)),
          surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)), cr(cairo_create(surface))
    {
    }
    ~TargetSurface()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    TargetSurface(const TargetSurface&) = delete;
    TargetSurface& operator=(const TargetSurface&) = delete;

    Picture picture() const
    {
        Picture p;
        p.width = width;
        p.height = height;
        p.pixels.assign(size_t(width) * height, 0);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
            ADD_FAILURE() << "no target surface";
            return p;
        }
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int32_t y = 0; y < height; ++y) {
            std::memcpy(&p.pixels[size_t(width) * y], data + size_t(stride) * y, size_t(width) * 4);
        }
        return p;
    }
};

}  // namespace

Picture paintPanel(PanelPainter& painter, int32_t appearance, const ParameterVector& values, double position)
{
    TargetSurface target(painter.scale);
    painter.paint(CanvasTarget{ target.cr }, appearance, values.data(), position);
    return target.picture();
}

Picture paintInOnePass(int32_t appearance, const ParameterVector& values, double position, double scale)
{
    TestPainter t;
    t.painter.ensureTexture(appearance);
    TargetSurface target(scale);
    CanvasImage* surface = makeLayerImage(target.width, target.height);
    if (surface != nullptr) {
        Canvas canvas(surface, scale);
        canvas.drawTexture(t.painter.texture);
        drawPanel(canvas, appearance, values.data(), position, kAllLayers);
        canvas.copyTo(CanvasTarget{ target.cr }, target.width, target.height);
    }
    disposeImage(surface);
    return target.picture();
}

bool savePng(const Picture& picture, const char* path)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const size_t rowBytes = size_t(picture.width) * 4;
    for (int32_t y = 0; y < picture.height; ++y) {
        std::memcpy(data + size_t(stride) * y, &picture.pixels[size_t(picture.width) * y], rowBytes);
    }
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

Picture loadPng(const char* path)
{
    Picture picture;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_width(surface) == kPanelWidth &&
        cairo_image_surface_get_height(surface) == kPanelHeight) {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        picture.pixels.resize(kTexturePixelCount);
        for (int32_t y = 0; y < kPanelHeight; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(stride) * y);
            for (int32_t x = 0; x < kPanelWidth; ++x) picture.pixels[size_t{ kPanelWidth } * y + x] = row[x] & 0x00FFFFFFu;
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}

TextExtent measureText(const char* text, int32_t size, bool bold, const char* face)
{
    // As the canvas sets the text: the Liberation twin of a Windows face,
    // whole-pixel advances, and GDI's cell of rounded ascent and descent.
    const char* linuxFace = std::strcmp(face, "Consolas") == 0 ? "Liberation Mono"
                            : std::strcmp(face, "Arial") == 0  ? "Liberation Sans"
                                                               : face;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, linuxFace, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_extents_t cell;
    cairo_font_extents(cr, &cell);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    cairo_font_options_destroy(options);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return { static_cast<int32_t>(std::lround(extents.x_advance)),
             static_cast<int32_t>(std::floor(cell.ascent + 0.5) + std::floor(cell.descent + 0.5)) };
}
