#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "panel/ImageEnlargement.h"

namespace {

std::vector<uint32_t> enlarged(const std::vector<uint32_t>& pixels, int32_t width, int32_t height, double scale,
                               int32_t& enlargedWidth, int32_t& enlargedHeight)
{
    enlargedWidth = static_cast<int32_t>(std::lround(width * scale));
    enlargedHeight = static_cast<int32_t>(std::lround(height * scale));
    std::vector<uint32_t> result(size_t(enlargedWidth) * enlargedHeight);
    enlargeImage(pixels.data(), width, height, scale, result.data(), enlargedWidth, enlargedHeight);
    return result;
}

uint32_t grey(uint32_t level)
{
    return level * 0x01010101u;
}

}  // namespace

// Two pixels, transparent black and opaque white, side by side and one above
// the other: the enlarged pixels between their centres blend them, those
// beyond the centres repeat the edge pixel, and at scale 1 nothing changes.
TEST(ImageEnlargement, BlendsBetweenPixelCentresAndRepeatsTheEdges)
{
    struct Case { double scale; std::vector<uint32_t> levels; };
    const Case cases[] = {
        { 1.0, { 0, 255 } },
        { 1.5, { 0, 128, 255 } },                 // the middle pixel's centre halfway
        { 2.0, { 0, 64, 191, 255 } },             // a quarter and three quarters of the way
        { 3.0, { 0, 0, 85, 170, 255, 255 } },     // the middle pixels of each third on the centres
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale=" << c.scale);
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> across = enlarged({ grey(0), grey(255) }, 2, 1, c.scale, width, height);
        ASSERT_EQ(size_t(width), c.levels.size());
        const std::vector<uint32_t> down = enlarged({ grey(0), grey(255) }, 1, 2, c.scale, width, height);
        ASSERT_EQ(size_t(height), c.levels.size());
        for (size_t i = 0; i < c.levels.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "pixel " << i);
            for (size_t row = 0; row < across.size() / c.levels.size(); ++row) {
                EXPECT_EQ(across[row * c.levels.size() + i], grey(c.levels[i]));
            }
            for (int32_t column = 0; column < width; ++column) {
                EXPECT_EQ(down[i * size_t(width) + column], grey(c.levels[i]));
            }
        }
    }
}

// Channels rising and falling side by side are blended each on its own,
// with no carry from one into the next.
TEST(ImageEnlargement, BlendsEachChannelOnItsOwn)
{
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> across = enlarged({ 0xFF00FF00u, 0x00FF00FFu }, 2, 1, 2.0, width, height);
    EXPECT_EQ(across, (std::vector<uint32_t>{ 0xFF00FF00u, 0xBF40BF40u, 0x40BF40BFu, 0x00FF00FFu,
                                              0xFF00FF00u, 0xBF40BF40u, 0x40BF40BFu, 0x00FF00FFu }));
    const std::vector<uint32_t> down = enlarged({ 0x00FF00FFu, 0xFF00FF00u }, 1, 2, 2.0, width, height);
    EXPECT_EQ(down, (std::vector<uint32_t>{ 0x00FF00FFu, 0x00FF00FFu, 0x40BF40BFu, 0x40BF40BFu,
                                            0xBF40BF40u, 0xBF40BF40u, 0xFF00FF00u, 0xFF00FF00u }));
}

// The weights of every blend add up to one: a flat picture stays flat at
// any scale, to the last level of every channel.
TEST(ImageEnlargement, FlatPictureStaysFlat)
{
    const double scales[] = { 1.25, 1.37, 2.0, 2.5, 3.0 };
    for (uint32_t colour : { 0xFF8A9690u, 0xFFFFFFFFu, 0x01020304u }) {
        const std::vector<uint32_t> flat(5 * 4, colour);
        for (double scale : scales) {
            SCOPED_TRACE(testing::Message() << std::hex << colour << std::dec << " scale=" << scale);
            int32_t width = 0, height = 0;
            for (uint32_t pixel : enlarged(flat, 5, 4, scale, width, height)) ASSERT_EQ(pixel, colour);
        }
    }
}
