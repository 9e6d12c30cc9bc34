#include "tests/panel/BenchmarkTarget.h"

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <new>

struct BenchmarkTarget {
    ULONG_PTR gdiplusToken = 0;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

BenchmarkTarget* makeBenchmarkTarget(int32_t width, int32_t height)
{
    auto* target = new (std::nothrow) BenchmarkTarget;
    if (target == nullptr) return nullptr;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&target->gdiplusToken, &input, nullptr) != Gdiplus::Ok) {
        delete target;
        return nullptr;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    target->dc = CreateCompatibleDC(nullptr);
    target->bitmap = CreateDIBSection(target->dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (target->bitmap == nullptr) {
        disposeBenchmarkTarget(target);
        return nullptr;
    }
    target->old = SelectObject(target->dc, target->bitmap);
    return target;
}

void disposeBenchmarkTarget(BenchmarkTarget* target)
{
    if (target == nullptr) return;
    if (target->old != nullptr) SelectObject(target->dc, target->old);
    if (target->bitmap != nullptr) DeleteObject(target->bitmap);
    if (target->dc != nullptr) DeleteDC(target->dc);
    Gdiplus::GdiplusShutdown(target->gdiplusToken);
    delete target;
}

CanvasTarget canvasTargetOf(BenchmarkTarget* target)
{
    return CanvasTarget{ target->dc };
}

void finishPaint(BenchmarkTarget*)
{
    GdiFlush();
}

double processMilliseconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
    const auto ticks = [](FILETIME t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;  // 100 ns ticks
}
