#pragma once
// Draws the whole 900 x 560 panel from a snapshot of the instance. The only
// thing kept between paints is the background texture of the appearance
// last drawn.

#include <windows.h>

#include <cstdint>
#include <vector>

namespace Gdiplus {
class Bitmap;
}

struct PanelPainter {
    ULONG_PTR gdiplusToken = 0;    // filled by GdiplusStartup in the editor; 0: not started
    int32_t textureAppearance = -1;  // appearance the texture was built for; -1: none yet
    std::vector<uint32_t> texturePixels;  // 900 x 560 ARGB words once built
    Gdiplus::Bitmap* texture = nullptr;  // owning; draws straight from texturePixels

    // values: the 11 normalized parameters in index order.
    void paint(HDC dc, int32_t appearance, const double* values, double displayPosition);
    void ensureTexture(int32_t appearance);

    // Teardown in the order GDI+ needs: the bitmap goes while GDI+ still
    // runs, the pixel memory after it has shut down.
    void disposeTexture();
    void releasePixels();
};
