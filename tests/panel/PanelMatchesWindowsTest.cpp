// The Linux panel against the committed pictures of the Windows panel
// (docs/panel-*.png, painted under Wine by WritesPicturesOfEachAppearance
// with the same inputs). They differ at every edge, since Wine's GDI+ fills
// and strokes without anti-aliasing, and in every text, since Wine's GDI
// sets glyphs closer than the advances it measures, draws small bold text
// thin and draws Consolas as Liberation Sans. Two figures, printed each run,
// keep those apart from real faults:
// - the share of pixels that differ by more than 16 levels in a channel,
//   which a wrong colour, a shape out of place or text off its baseline
//   raises;
// - the share of 8 x 8 blocks whose mean colours differ by that much, where
//   anti-aliasing and glyph shapes average out but a missing text does not.
// Each run also writes a picture of where the pixels differ, to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "panel/AppearancePalette.h"
#include "panel/PanelTexture.h"
#include "plugin/Parameters.h"
#include "tests/panel/PanelPicture.h"

namespace {

constexpr int32_t kLevelTolerance = 16;
constexpr int32_t kBlockSize = 8;

// The largest difference of the three channels.
int32_t channelDifference(uint32_t a, uint32_t b)
{
    int32_t largest = 0;
    for (int shift : { 16, 8, 0 }) {
        const auto ca = static_cast<int32_t>((a >> shift) & 0xFF);
        const auto cb = static_cast<int32_t>((b >> shift) & 0xFF);
        largest = (std::max)(largest, std::abs(ca - cb));
    }
    return largest;
}

double differingPixelShare(const Picture& a, const Picture& b)
{
    size_t differing = 0;
    for (size_t i = 0; i < kTexturePixelCount; ++i) differing += channelDifference(a.pixels[i], b.pixels[i]) > kLevelTolerance;
    return static_cast<double>(differing) / static_cast<double>(kTexturePixelCount);
}

// The mean colour of the block whose top left pixel is (x, y).
uint32_t blockMean(const Picture& picture, int32_t x, int32_t y)
{
    uint32_t mean = 0;
    for (int shift : { 16, 8, 0 }) {
        uint32_t sum = 0;
        for (int32_t dy = 0; dy < kBlockSize; ++dy) {
            for (int32_t dx = 0; dx < kBlockSize; ++dx) sum += (picture.at(x + dx, y + dy) >> shift) & 0xFF;
        }
        mean |= (sum / (kBlockSize * kBlockSize)) << shift;
    }
    return mean;
}

double differingBlockShare(const Picture& a, const Picture& b)
{
    size_t blocks = 0, differing = 0;
    for (int32_t y = 0; y + kBlockSize <= kPanelHeight; y += kBlockSize) {
        for (int32_t x = 0; x + kBlockSize <= kPanelWidth; x += kBlockSize) {
            ++blocks;
            differing += channelDifference(blockMean(a, x, y), blockMean(b, x, y)) > kLevelTolerance;
        }
    }
    return static_cast<double>(differing) / static_cast<double>(blocks);
}

// Differing pixels in red, as bright as their difference, over a faint grey
// copy of the Linux picture.
Picture differencePicture(const Picture& linuxPicture, const Picture& windowsPicture)
{
    Picture difference;
    difference.pixels.resize(kTexturePixelCount);
    for (size_t i = 0; i < kTexturePixelCount; ++i) {
        const int32_t d = channelDifference(linuxPicture.pixels[i], windowsPicture.pixels[i]);
        if (d > kLevelTolerance) {
            difference.pixels[i] = static_cast<uint32_t>((std::min)(255, 96 + d)) << 16;
        } else {
            const uint32_t p = linuxPicture.pixels[i];
            const uint32_t grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 12;
            difference.pixels[i] = grey * 0x010101u;
        }
    }
    return difference;
}

}  // namespace

TEST(PanelMatchesWindows, FewPixelsAndBlocksDifferFromTheWindowsPictures)
{
    struct Case {
        int32_t appearance;
        const char* windowsFile;
        const char* differenceFile;
    };
    const Case cases[] = {
        { kAppearanceOriginal, "panel-original.png", "panel-difference-original.png" },
        { kAppearanceVintage, "panel-vintage.png", "panel-difference-vintage.png" },
        { kAppearanceSilver, "panel-silver.png", "panel-difference-silver.png" },
    };
    // As measured: 3.25 to 3.50 % of the pixels and 0.80 to 1.06 % of the
    // blocks differ. With lines and ellipses 2 pixels out of place 7.3 to
    // 8.1 % of the pixels do, with them half a pixel out 5.6 to 6.4 %, with
    // every text 2 pixels low 4.5 to 4.7 %, with the solid colours' red and
    // blue swapped 4.0 to 4.2 %; without the texts below 10 pixels 2.4 to
    // 3.7 % of the blocks differ, without any text 5.6 to 6.9 %.
    constexpr double kMaximumPixelShare = 0.040;
    constexpr double kMaximumBlockShare = 0.018;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowsFile);
        const Picture windowsPicture = loadPng((std::string(TAMAROK_DOCS_DIR) + "/" + c.windowsFile).c_str());
        ASSERT_EQ(windowsPicture.pixels.size(), kTexturePixelCount) << "cannot read the Windows picture";
        TestPainter t;
        const Picture linuxPicture = paintPanel(t.painter, c.appearance, defaultParameterVector(), 0.38);

        const double pixelShare = differingPixelShare(linuxPicture, windowsPicture);
        const double blockShare = differingBlockShare(linuxPicture, windowsPicture);
        std::printf("%s: %.2f %% of the pixels and %.2f %% of the %d x %d blocks differ by more than %d levels\n",
                    c.windowsFile, 100.0 * pixelShare, 100.0 * blockShare, kBlockSize, kBlockSize, kLevelTolerance);
        EXPECT_LT(pixelShare, kMaximumPixelShare);
        EXPECT_LT(blockShare, kMaximumBlockShare);
        EXPECT_TRUE(savePng(differencePicture(linuxPicture, windowsPicture), c.differenceFile));
    }
}
