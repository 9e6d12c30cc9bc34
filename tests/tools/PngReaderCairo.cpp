#include "tests/tools/PngReader.h"

#include <cairo.h>

PngPicture readPng(const std::string& path)
{
    PngPicture png;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        png.width = static_cast<uint32_t>(cairo_image_surface_get_width(surface));
        png.height = static_cast<uint32_t>(cairo_image_surface_get_height(surface));
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // RGB24 and opaque ARGB32 rows alike hold native 0x??RRGGBB words.
        for (uint32_t y = 0; y < png.height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (uint32_t x = 0; x < png.width; ++x) png.pixels.push_back(row[x] & 0xFFFFFFu);
        }
    }
    cairo_surface_destroy(surface);
    return png;
}
