#include "tests/panel/BenchmarkTarget.h"

#include <cairo.h>

#include <ctime>
#include <new>

// The editor's window takes its paint as a Cairo context on an X surface;
// here the surface is an image of the same 24-bit kind.
struct BenchmarkTarget {
    cairo_surface_t* surface;
    cairo_t* cr;
};

BenchmarkTarget* makeBenchmarkTarget(int32_t width, int32_t height)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto* target = new (std::nothrow) BenchmarkTarget{ surface, cairo_create(surface) };
    if (target == nullptr) cairo_surface_destroy(surface);
    return target;
}

void disposeBenchmarkTarget(BenchmarkTarget* target)
{
    if (target == nullptr) return;
    cairo_destroy(target->cr);
    cairo_surface_destroy(target->surface);
    delete target;
}

CanvasTarget canvasTargetOf(BenchmarkTarget* target)
{
    return CanvasTarget{ target->cr };
}

void finishPaint(BenchmarkTarget* target)
{
    cairo_surface_flush(target->surface);
}

double processMilliseconds()
{
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0.0;
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}
