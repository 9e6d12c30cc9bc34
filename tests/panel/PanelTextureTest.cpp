#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "panel/AppearancePalette.h"
#include "panel/PanelTexture.h"

namespace {

std::vector<uint32_t> textureOf(int32_t appearance)
{
    std::vector<uint32_t> pixels(kTexturePixelCount);
    buildPanelTexture(appearance, pixels.data());
    return pixels;
}

uint32_t at(const std::vector<uint32_t>& pixels, int32_t x, int32_t y)
{
    return pixels[size_t{ kPanelWidth } * y + x];
}

int32_t red(uint32_t p) { return (p >> 16) & 0xFF; }
int32_t green(uint32_t p) { return (p >> 8) & 0xFF; }
int32_t blue(uint32_t p) { return p & 0xFF; }

double meanRed(const std::vector<uint32_t>& pixels, int32_t y)
{
    double sum = 0.0;
    for (int32_t x = 25; x < 875; ++x) sum += red(at(pixels, x, y));
    return sum / 850.0;
}

// FNV-1a over the bytes of the words as stored.
uint64_t checksum(const std::vector<uint32_t>& pixels)
{
    uint64_t h = 14695981039346656037ull;
    for (uint32_t word : pixels) {
        for (int shift = 0; shift < 32; shift += 8) {
            h ^= (word >> shift) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    return h;
}

const char* const kNames[] = { "ORIGINAL", "VINTAGE", "SILVER" };

}  // namespace

TEST(PanelTexture, FirstGeneratorStepAndFirstPixel)
{
    const uint32_t s = advanceNoise(kTextureSeed);
    EXPECT_EQ(s, 1089672918u);
    EXPECT_EQ(s >> 24, 64u);  // n = 64 / 255 - 0.5, about -0.249

    // Column 0 of a rail: v = trunc(21 + 2n) = 20, then halved by the top band.
    EXPECT_EQ(textureOf(kAppearanceOriginal)[0], 0xFF0A0B0Cu);
    // Column 0 of a wooden cheek is black whatever the noise.
    EXPECT_EQ(textureOf(kAppearanceVintage)[0], 0xFF000000u);
}

// The expected pixels and checksums come from a separate straightforward
// transcription of the texture formulas, so any change to the texture shows.
TEST(PanelTexture, MatchesReferencePixelsAndChecksum)
{
    struct Probe { int32_t x, y; uint32_t expected[kAppearanceCount]; };
    const Probe probes[] = {
        { 320, 15,  { 0xFF27353B, 0xFF3F4536, 0xFFD4DDE2 } },  // centre of the highlight
        { 450, 300, { 0xFF1D2B31, 0xFF373D2E, 0xFFC3CCD1 } },
        { 600, 200, { 0xFF1E2C32, 0xFF383E2F, 0xFFC6CFD4 } },
        { 12,  300, { 0xFF212426, 0xFF633419, 0xFF212426 } },  // middle of the left strip
        { 887, 300, { 0xFF202325, 0xFF5D3117, 0xFF202325 } },  // middle of the right strip
        { 450, 0,   { 0xFF131A1D, 0xFF1F221A, 0xFF696E70 } },  // top band
        { 450, 559, { 0xFF070C0F, 0xFF12140E, 0xFF484C4E } },  // bottom band
        { 12,  0,   { 0xFF101112, 0xFF2F190B, 0xFF101112 } },
    };
    const uint64_t checksums[] = { 0x88041aa207271a48ull, 0xe8181c313d0e1366ull, 0x499742e02ac25228ull };
    for (int32_t appearance = 0; appearance < kAppearanceCount; ++appearance) {
        SCOPED_TRACE(kNames[appearance]);
        const std::vector<uint32_t> pixels = textureOf(appearance);
        for (const Probe& p : probes) {
            SCOPED_TRACE(testing::Message() << "x=" << p.x << " y=" << p.y);
            EXPECT_EQ(at(pixels, p.x, p.y), p.expected[appearance]);
        }
        EXPECT_EQ(checksum(pixels), checksums[appearance]);
    }
}

TEST(PanelTexture, EveryPixelIsOpaque)
{
    for (int32_t appearance = 0; appearance < kAppearanceCount; ++appearance) {
        SCOPED_TRACE(kNames[appearance]);
        const std::vector<uint32_t> pixels = textureOf(appearance);
        size_t translucent = 0;
        for (uint32_t p : pixels) translucent += (p >> 24) != 0xFF;
        EXPECT_EQ(translucent, 0u);
    }
}

// Rows 0 to 4 fade from one half to 0.9 of their brightness and rows 555 to
// 559 from 0.8 to 0.4. The plain faces change little from row to row, so the
// mean of a banded row against its unbanded neighbour shows the factor ("SILVER"
// streaks change too much per row; its reference pixels cover its bands).
TEST(PanelTexture, TopAndBottomBandsDarkenTheEdges)
{
    struct Case { int32_t row, reference; double factor; };
    const Case cases[] = {
        { 0, 5, 0.5 }, { 2, 5, 0.7 }, { 4, 5, 0.9 },
        { 555, 554, 0.8 }, { 557, 554, 0.6 }, { 559, 554, 0.4 },
        { 5, 6, 1.0 }, { 554, 553, 1.0 },
    };
    for (int32_t appearance : { kAppearanceOriginal, kAppearanceVintage }) {
        const std::vector<uint32_t> pixels = textureOf(appearance);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << kNames[appearance] << " row=" << c.row);
            // Truncating the darkened channel loses half a level on average.
            const double truncationLoss = c.factor < 1.0 ? 0.5 : 0.0;
            EXPECT_NEAR(meanRed(pixels, c.row) + truncationLoss, c.factor * meanRed(pixels, c.reference), 0.6);
        }
    }
}

// A rail is darkest at its outer column (v = 21 + 2n) and brightest in the
// middle (v = 33 + 2n), with green and blue 3 and 5 above red.
TEST(PanelTexture, RailsRunFromDarkEdgeToBrightMiddle)
{
    struct Case { int32_t x; int32_t lowest, highest; };
    const Case cases[] = { { 0, 20, 22 }, { 875, 20, 22 }, { 12, 31, 33 }, { 887, 31, 33 } };
    for (int32_t appearance : { kAppearanceOriginal, kAppearanceSilver }) {
        const std::vector<uint32_t> pixels = textureOf(appearance);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << kNames[appearance] << " x=" << c.x);
            for (int32_t y = 5; y < 555; ++y) {
                const uint32_t p = at(pixels, c.x, y);
                ASSERT_GE(red(p), c.lowest) << "y=" << y;
                ASSERT_LE(red(p), c.highest) << "y=" << y;
                ASSERT_EQ(green(p), red(p) + 3) << "y=" << y;
                ASSERT_EQ(blue(p), red(p) + 5) << "y=" << y;
            }
        }
    }
}

TEST(PanelTexture, VintageCheeksHaveBlackOuterColumns)
{
    const std::vector<uint32_t> pixels = textureOf(kAppearanceVintage);
    for (int32_t x : { 0, 24, 875, 899 }) {
        for (int32_t y = 0; y < kPanelHeight; ++y) {
            ASSERT_EQ(at(pixels, x, y), 0xFF000000u) << "x=" << x << " y=" << y;
        }
    }
    // One column in, the fade lets a quarter of the grain through.
    EXPECT_GT(red(at(pixels, 1, 300)), 15);
    EXPECT_LT(red(at(pixels, 1, 300)), 40);
}

TEST(PanelTexture, SameAppearanceGivesSamePixels)
{
    const std::vector<uint32_t> first = textureOf(kAppearanceOriginal);
    textureOf(kAppearanceVintage);
    EXPECT_EQ(textureOf(kAppearanceOriginal), first);
    EXPECT_NE(textureOf(kAppearanceSilver), first);
}
