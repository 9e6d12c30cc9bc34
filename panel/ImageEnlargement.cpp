#include "panel/ImageEnlargement.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "panel/PanelScale.h"
#include "panel/PanelTexture.h"

namespace {

// Weights in 256ths: 8 bits of blend between two neighbours are finer than
// the steps of an 8-bit channel.
constexpr int32_t kWeightOne = 256;

// Where an enlarged pixel's centre falls between two neighbouring picture
// pixels: the first of them, and the weight of the second.
struct Tap {
    int32_t index;
    uint64_t weight;  // 0 to kWeightOne
};

Tap tapFor(int32_t enlargedIndex, double scale, int32_t limit)
{
    const double u = std::clamp((enlargedIndex + 0.5) / scale - 0.5, 0.0, static_cast<double>(limit - 1));
    const auto index = static_cast<int32_t>(u);
    return { index, static_cast<uint64_t>(std::lround((u - index) * kWeightOne)) };
}

// The four channels of a pixel, each in 16 bits of its own: alpha, red,
// green and blue from the top. A channel times a weight fits its 16 bits,
// so one multiplication weighs all four.
uint64_t spread(uint32_t pixel)
{
    const uint64_t p = pixel;
    return ((p & 0xFF000000u) << 24) | ((p & 0x00FF0000u) << 16) | ((p & 0x0000FF00u) << 8) | (p & 0x000000FFu);
}

// Two of those channels, in 32 bits each: the 8-bit channel times two
// weights of 256ths needs 24.
constexpr uint64_t kAlternateChannels = 0x0000FFFF0000FFFFu;
// Half of 256 x 256, in both 32-bit halves: rounds to the nearest level.
constexpr uint64_t kHalfLevel = 0x0000800000008000u;

}  // namespace

void enlargeImage(const uint32_t* pixels, int32_t width, int32_t height, double scale, uint32_t* enlarged,
                  int32_t enlargedWidth, int32_t enlargedHeight)
{
    if (width <= 0 || height <= 0 || enlargedWidth <= 0) return;
    // Every row takes its columns from the same places.
    std::vector<Tap> columns(static_cast<size_t>(enlargedWidth));
    for (int32_t x = 0; x < enlargedWidth; ++x) columns[x] = tapFor(x, scale, width);
    // One row of the picture interpolated between two rows, per channel in
    // 256ths of a level; then each enlarged pixel between two of its pixels.
    std::vector<uint64_t> between(static_cast<size_t>(width));
    for (int32_t y = 0; y < enlargedHeight; ++y) {
        const Tap row = tapFor(y, scale, height);
        const uint32_t* upper = pixels + static_cast<size_t>(width) * row.index;
        // The last row has no row below it; its weight is then 0.
        const uint32_t* lower = row.index + 1 < height ? upper + width : upper;
        for (int32_t x = 0; x < width; ++x) {
            between[x] = spread(upper[x]) * (kWeightOne - row.weight) + spread(lower[x]) * row.weight;
        }
        uint32_t* out = enlarged + static_cast<size_t>(enlargedWidth) * y;
        for (int32_t x = 0; x < enlargedWidth; ++x) {
            const Tap column = columns[x];
            const uint64_t left = between[column.index];
            // The last column has no column right of it; its weight is then 0.
            const uint64_t right = column.index + 1 < width ? between[column.index + 1] : left;
            const uint64_t w = column.weight;
            const uint64_t redBlue =
                (left & kAlternateChannels) * (kWeightOne - w) + (right & kAlternateChannels) * w + kHalfLevel;
            const uint64_t alphaGreen = ((left >> 16) & kAlternateChannels) * (kWeightOne - w) +
                                        ((right >> 16) & kAlternateChannels) * w + kHalfLevel;
            out[x] = static_cast<uint32_t>(((alphaGreen >> 48) & 0xFFu) << 24 | ((redBlue >> 48) & 0xFFu) << 16 |
                                           ((alphaGreen >> 16) & 0xFFu) << 8 | ((redBlue >> 16) & 0xFFu));
        }
    }
}

std::vector<uint32_t> enlargedPanelTexture(const uint32_t* texturePixels, double scale)
{
    const int32_t width = scaledPanelWidth(scale);
    const int32_t height = scaledPanelHeight(scale);
    std::vector<uint32_t> enlarged;
    try {
        enlarged.resize(size_t(width) * size_t(height));
        enlargeImage(texturePixels, kPanelWidth, kPanelHeight, scale, enlarged.data(), width, height);
    } catch (const std::bad_alloc&) {
        enlarged.clear();
    }
    return enlarged;
}
