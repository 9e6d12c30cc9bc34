#include "tools/PngFile.h"

#include <cairo.h>

#include <cstdio>

namespace {

// Cairo's encoder writes through this, so the file is ours to create and,
// when anything fails, to remove.
cairo_status_t writeToFile(void* file, const unsigned char* bytes, unsigned int length)
{
    return std::fwrite(bytes, 1, length, static_cast<std::FILE*>(file)) == length ? CAIRO_STATUS_SUCCESS
                                                                                   : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

bool writePng(const std::string& path, int32_t width, int32_t height, const std::vector<uint32_t>& pixels,
              std::string& error)
{
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        error = path + ": no picture to write";
        return false;
    }
    // 0x00RRGGBB words are Cairo's RGB24 pixels, four bytes each, so the rows
    // are read in place. The surface only reads them.
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels.data())),
                                            CAIRO_FORMAT_RGB24, width, height, width * 4);
    std::FILE* file = nullptr;
    bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                   cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width) == width * 4 &&
                   (file = std::fopen(path.c_str(), "wb")) != nullptr;
    if (written) {
        written = cairo_surface_write_to_png_stream(surface, writeToFile, file) == CAIRO_STATUS_SUCCESS;
        written = std::fclose(file) == 0 && written;
        if (!written) std::remove(path.c_str());
    }
    cairo_surface_destroy(surface);
    if (!written) error = path + ": cannot write";
    return written;
}
