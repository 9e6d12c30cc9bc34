#pragma once
// The painter's pictures for the paint tests: one paint read back pixel by
// pixel, whatever the platform draws with. PanelPictureGdiplus.cpp paints
// into a 32-bit memory bitmap under GDI+ and GDI, PanelPictureCairo.cpp into
// a Cairo image surface.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "panel/PanelPainter.h"
#include "panel/PanelScale.h"
#include "panel/PanelTexture.h"
#include "plugin/Parameters.h"

struct Rgb {
    int32_t red, green, blue;
};

// One paint's pixels, 0x00RRGGBB per pixel, top row first: the panel's
// 900 x 560, or more at a display scale.
struct Picture {
    std::vector<uint32_t> pixels;
    int32_t width = kPanelWidth;
    int32_t height = kPanelHeight;

    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(width) * y + x] & 0x00FFFFFFu; }
    Rgb rgb(int32_t x, int32_t y) const
    {
        const uint32_t p = at(x, y);
        return { static_cast<int32_t>((p >> 16) & 0xFF), static_cast<int32_t>((p >> 8) & 0xFF),
                 static_cast<int32_t>(p & 0xFF) };
    }
    // The largest score among the pixels within one of (x, y).
    int32_t bestNear(int32_t x, int32_t y, const std::function<int32_t(Rgb)>& score) const
    {
        int32_t best = INT32_MIN;
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) best = (std::max)(best, score(rgb(x + dx, y + dy)));
        }
        return best;
    }
};

// A painter torn down the way the editor tears it down.
struct TestPainter {
    PanelPainter painter;
    ~TestPainter()
    {
        painter.disposeTexture();
        painter.releasePixels();
    }
};

// What the platform provides.
// A paint through PanelPainter::paint onto a target like the editor's, of
// the size of the painter's scale.
Picture paintPanel(PanelPainter& painter, int32_t appearance, const ParameterVector& values, double position);
// The whole panel drawn in one pass in painting order over the texture, with
// no layer kept from an earlier paint.
Picture paintInOnePass(int32_t appearance, const ParameterVector& values, double position, double scale = 1.0);
bool savePng(const Picture& picture, const char* path);
// The picture in a panel-sized PNG file; no pixels when it cannot be read.
Picture loadPng(const char* path);
// Width and height in pixels of one line of text as the canvas draws it.
struct TextExtent {
    int32_t width, height;
};
TextExtent measureText(const char* text, int32_t size, bool bold, const char* face);
