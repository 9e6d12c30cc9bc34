#include "tests/tools/PngReader.h"

#ifndef NOMINMAX
#define NOMINMAX  // MSVC's <windows.h> would otherwise make min and max macros
#endif
#include <windows.h>

#include <algorithm>
// MSVC's GDI+ headers use min and max unqualified; without the macros they
// find these.
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

PngPicture readPng(const std::string& path)
{
    PngPicture png;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return png;
    {
        const std::wstring widePath(path.begin(), path.end());  // the tests' names are plain ASCII
        Gdiplus::Bitmap bitmap(widePath.c_str());
        if (bitmap.GetLastStatus() == Gdiplus::Ok) {
            png.width = bitmap.GetWidth();
            png.height = bitmap.GetHeight();
            for (UINT y = 0; y < png.height; ++y) {
                for (UINT x = 0; x < png.width; ++x) {
                    Gdiplus::Color colour;
                    bitmap.GetPixel(static_cast<INT>(x), static_cast<INT>(y), &colour);
                    png.pixels.push_back(colour.GetValue() & 0xFFFFFFu);
                }
            }
        }
    }
    Gdiplus::GdiplusShutdown(token);
    return png;
}
