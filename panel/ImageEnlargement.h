#pragma once
// A picture enlarged with bilinear interpolation, in our own code: the
// canvases draw the panel's texture at a display scale with it, because
// GDI+ under Wine takes about 150 ms to enlarge the texture to 200 % and
// this about 10. It needs no window system, so both platforms show the same
// enlarged texture.

#include <cstdint>
#include <vector>

// Fills enlargedWidth x enlargedHeight words from width x height words of
// 0xAARRGGBB, both row after row from the top. Enlarged pixel (X, Y) samples
// the picture at ((X + 0.5) / scale - 0.5, (Y + 0.5) / scale - 0.5), where
// picture pixel (x, y) has its centre at (x, y): picture pixel p then covers
// enlarged pixels scale p to scale (p + 1), as on a canvas at that scale.
// Beyond the centres of the edge pixels the edge pixels carry on. Every
// channel is interpolated alone and rounded to the nearest level, alpha too.
// Throws std::bad_alloc when a row's worth of sampling places cannot be had.
void enlargeImage(const uint32_t* pixels, int32_t width, int32_t height, double scale, uint32_t* enlarged,
                  int32_t enlargedWidth, int32_t enlargedHeight);

// The panel's texture (panel/PanelTexture.h) enlarged to the whole panel at
// scale: scaledPanelWidth x scaledPanelHeight words (panel/PanelScale.h).
// Empty when their memory is not to be had.
std::vector<uint32_t> enlargedPanelTexture(const uint32_t* texturePixels, double scale);
