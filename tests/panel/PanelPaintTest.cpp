// The painter drawing on the platform's canvas, read back pixel by pixel
// (tests/panel/PanelPicture.h) and checked where the result is flat and
// known. Shapes put on whole pixels by one renderer and centred on pixel
// centres by another can land a pixel apart, so line probes take the best of
// a small neighbourhood. (std::max) is bracketed because MSVC's <windows.h>
// makes max a macro.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "panel/AppearancePalette.h"
#include "panel/PanelLayout.h"
#include "panel/PanelPainter.h"
#include "panel/PanelTexture.h"
#include "panel/WidgetGeometry.h"
#include "plugin/Parameters.h"
#include "plugin/Programs.h"
#include "tests/panel/PanelPicture.h"

namespace {

Picture paintOnce(int32_t appearance, const ParameterVector& values, double position = 0.5)
{
    TestPainter t;
    return paintPanel(t.painter, appearance, values, position);
}

ParameterVector withAll(ParameterVector values, double continuous)
{
    for (int32_t k = 0; k < kColumnCount; ++k) values[k] = continuous;
    return values;
}

const char* const kNames[] = { "ORIGINAL", "VINTAGE", "SILVER" };

int32_t redness(Rgb c) { return c.red - c.green; }
int32_t amberness(Rgb c) { return c.red - c.blue; }
int32_t blueness(Rgb c) { return c.blue - c.red; }

}  // namespace

TEST(PanelPaint, TextureShowsWhereNothingIsDrawn)
{
    struct Probe { int32_t x, y; };
    const Probe probes[] = {
        { 300, 175 }, { 600, 185 }, { 200, 505 }, { 700, 500 },  // face between the rows
        { 10, 300 }, { 12, 200 }, { 887, 300 }, { 895, 450 },    // side strips
    };
    for (int32_t appearance = 0; appearance < kAppearanceCount; ++appearance) {
        SCOPED_TRACE(kNames[appearance]);
        std::vector<uint32_t> texture(kTexturePixelCount);
        buildPanelTexture(appearance, texture.data());
        const Picture picture = paintOnce(appearance, defaultParameterVector());
        for (const Probe& p : probes) {
            SCOPED_TRACE(testing::Message() << "x=" << p.x << " y=" << p.y);
            EXPECT_EQ(picture.at(p.x, p.y), texture[size_t{ kPanelWidth } * p.y + p.x] & 0x00FFFFFFu);
        }
    }
}

TEST(PanelPaint, LitPresetShowsItsAmberIndicatorLine)
{
    for (int32_t program = 0; program < kProgramCount; ++program) {
        SCOPED_TRACE(testing::Message() << "program=" << program);
        const Picture picture = paintOnce(kAppearanceOriginal, kFactoryPrograms[program]);
        for (int32_t p = 0; p < kProgramCount; ++p) {
            SCOPED_TRACE(testing::Message() << "button=" << p);
            // The indicator runs along y 153 from 4 pixels inside either end.
            const int32_t x = 40 + 164 * p + 30;
            const Rgb c = picture.rgb(x, 153);
            const int32_t best = (std::max)(amberness(c), amberness(picture.rgb(x, 152)));
            if (p == program) {
                EXPECT_GT(best, 110);
            } else {
                EXPECT_LT(best, 20);
            }
        }
    }
    ParameterVector moved = kFactoryPrograms[2];
    moved[kCentre] += 0.01;
    const Picture none = paintOnce(kAppearanceOriginal, moved);
    for (int32_t p = 0; p < kProgramCount; ++p) EXPECT_LT(amberness(none.rgb(40 + 164 * p + 30, 153)), 20) << p;
}

TEST(PanelPaint, AppearanceButtonOfTheCurrentAppearanceIsLit)
{
    for (int32_t appearance = 0; appearance < kAppearanceCount; ++appearance) {
        const Picture picture = paintOnce(appearance, defaultParameterVector());
        for (int32_t i = 0; i < kAppearanceCount; ++i) {
            SCOPED_TRACE(testing::Message() << kNames[appearance] << " button=" << i);
            const int32_t x = 600 + 88 * i + 10;
            const int32_t best = (std::max)(amberness(picture.rgb(x, 69)), amberness(picture.rgb(x, 68)));
            EXPECT_EQ(best > 110, i == appearance) << best;
        }
    }
}

TEST(PanelPaint, BypassSwitchShowsProcessingAndBypassed)
{
    struct Case { int32_t appearance; double bypass; bool lampLit; bool amber; };
    const Case cases[] = {
        { kAppearanceOriginal, 0.0, true, false }, { kAppearanceOriginal, 1.0, false, false },
        { kAppearanceVintage, 0.0, true, true },   { kAppearanceVintage, 1.0, false, false },
        { kAppearanceSilver, 0.0, true, false },   { kAppearanceSilver, 1.0, false, false },
    };
    std::vector<uint32_t> darkLens;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << kNames[c.appearance] << " bypass=" << c.bypass);
        ParameterVector values = defaultParameterVector();
        values[kBypass] = c.bypass;
        const Picture picture = paintOnce(c.appearance, values);

        // Rocker: the raised half is light at its top, the pressed one dark.
        const Rgb off = picture.rgb(727, 402);
        const Rgb on = picture.rgb(752, 402);
        const bool processing = c.bypass < 0.5;
        EXPECT_EQ(on.red > 90, processing) << on.red;
        EXPECT_EQ(off.red > 90, !processing) << off.red;
        EXPECT_LT((processing ? off : on).red, 45);

        // Lamp lens at (801, 411).
        const Rgb lens = picture.rgb(801, 411);
        if (!c.lampLit) {
            EXPECT_LT((std::max)({ lens.red, lens.green, lens.blue }), 70);
            std::vector<uint32_t> block;
            for (int32_t y = 410; y <= 412; ++y) {
                for (int32_t x = 800; x <= 802; ++x) block.push_back(picture.at(x, y));
            }
            // A dark lamp is the same in every appearance.
            if (darkLens.empty()) darkLens = block;
            EXPECT_EQ(block, darkLens);
        } else if (c.amber) {
            EXPECT_GT(lens.red, lens.green + 30);
            EXPECT_GT(lens.green, lens.blue + 30);
        } else {
            EXPECT_GT(lens.green, lens.red + 50);
            EXPECT_GT(lens.green, lens.blue + 50);
        }
    }
}

TEST(PanelPaint, LampGlowsOnlyWhenLit)
{
    ParameterVector values = defaultParameterVector();
    const Picture lit = paintOnce(kAppearanceOriginal, values);
    values[kBypass] = 1.0;
    const Picture dark = paintOnce(kAppearanceOriginal, values);
    // Six translucent green discs up to radius 9 brighten the panel round the lamp.
    EXPECT_GT(lit.rgb(801, 418).green, dark.rgb(801, 418).green);
    EXPECT_EQ(lit.at(801, 422), dark.at(801, 422));
}

TEST(PanelPaint, MeterNeedleEndsWhereThePositionSays)
{
    struct Case { double position; double degrees; };
    const Case cases[] = { { 0.0, -62.0 }, { 0.5, 0.0 }, { 1.0, 62.0 }, { -3.0, -62.0 }, { 7.0, 62.0 } };
    const double probeAngles[] = { -62.0, 0.0, 62.0 };
    for (const Case& c : cases) {
        const Picture picture = paintOnce(kAppearanceOriginal, defaultParameterVector(), c.position);
        for (double angle : probeAngles) {
            SCOPED_TRACE(testing::Message() << "position=" << c.position << " probe angle=" << angle);
            // Inside the scale (radius 42 to 47) and clear of the pivot cap.
            const PanelPoint p = dialPoint(625.0, 455.0, angle, 38.0);
            const int32_t best = picture.bestNear(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), redness);
            EXPECT_EQ(best > 50, angle == c.degrees) << best;
        }
        // Straight up, the needle's end at radius 44 is at (625, 411).
        if (c.degrees == 0.0) {
            EXPECT_GT(picture.bestNear(625, 412, redness), 30);
        }
    }
}

TEST(PanelPaint, KnobPointersTurnWithTheirValues)
{
    const double values[] = { 0.0, 0.5, 1.0 };
    for (int32_t appearance : { kAppearanceOriginal, kAppearanceVintage }) {
        for (double value : values) {
            const Picture picture = paintOnce(appearance, withAll(defaultParameterVector(), value));
            for (int32_t k = 0; k < kColumnCount; ++k) {
                for (double probeValue : values) {
                    SCOPED_TRACE(testing::Message() << kNames[appearance] << " value=" << value << " column=" << k
                                                    << " probe=" << probeValue);
                    const PanelPoint p = dialPoint(columnLeft(k) + 52.0, 279.0, knobPointerAngle(probeValue), 20.0);
                    const int32_t best =
                        picture.bestNear(static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y)), amberness);
                    if (probeValue == value) {
                        EXPECT_GT(best, appearance == kAppearanceOriginal ? 120 : 60);
                    } else {
                        EXPECT_LT(best, appearance == kAppearanceOriginal ? 20 : 40);
                    }
                }
            }
        }
    }
}

TEST(PanelPaint, SilverFaderIndexLinesFollowTheValues)
{
    struct Case { double value; int32_t indexRow; };
    const Case cases[] = { { 1.0, 239 }, { 0.5, 282 }, { 0.0, 325 } };
    for (const Case& c : cases) {
        const Picture picture = paintOnce(kAppearanceSilver, withAll(defaultParameterVector(), c.value));
        for (int32_t k = 0; k < kColumnCount; ++k) {
            const int32_t x0 = static_cast<int32_t>(columnLeft(k)) + 52;
            for (const Case& probe : cases) {
                SCOPED_TRACE(testing::Message() << "value=" << c.value << " column=" << k << " row=" << probe.indexRow);
                const int32_t best = (std::max)(blueness(picture.rgb(x0 + 10, probe.indexRow)),
                                              blueness(picture.rgb(x0 + 10, probe.indexRow - 1)));
                if (probe.indexRow == c.indexRow) {
                    EXPECT_GT(best, 45);
                } else {
                    EXPECT_LT(best, 25);
                }
            }
        }
    }
}

TEST(PanelPaint, SameInputsGiveIdenticalBitmaps)
{
    const ParameterVector values = withAll(defaultParameterVector(), 0.3);
    TestPainter t;
    const Picture first = paintPanel(t.painter, kAppearanceOriginal, values, 0.42);
    EXPECT_EQ(paintPanel(t.painter, kAppearanceOriginal, values, 0.42).pixels, first.pixels);

    // Through another appearance and back: the texture is rebuilt the same.
    const Picture vintage = paintPanel(t.painter, kAppearanceVintage, values, 0.42);
    EXPECT_EQ(t.painter.textureAppearance, kAppearanceVintage);
    EXPECT_NE(vintage.pixels, first.pixels);
    EXPECT_EQ(paintPanel(t.painter, kAppearanceOriginal, values, 0.42).pixels, first.pixels);
}

// A paint copies the layers it kept and draws only the value layer; the
// result must be what drawing everything in painting order gives, whatever
// the paints before it left behind.
TEST(PanelPaint, LayeredPaintEqualsOnePassInPaintingOrder)
{
    ParameterVector bypassed = withAll(defaultParameterVector(), 0.02);  // faders reach their windows
    bypassed[kBypass] = 1.0;
    bypassed[kWaveform] = 0.5;
    ParameterVector manual = withAll(defaultParameterVector(), 1.0);
    manual[kMode] = 0.0;
    manual[kRange] = 1.0;
    struct Step { const char* what; const ParameterVector* values; double position; };
    const ParameterVector defaults = defaultParameterVector();
    const ParameterVector zeros = withAll(defaultParameterVector(), 0.0);
    const ParameterVector fast = kFactoryPrograms[2];
    const Step steps[] = {
        { "defaults", &defaults, 0.5 },
        { "continuous values at 0", &zeros, 0.0 },
        { "bypassed, saw up, low values", &bypassed, 0.1 },
        { "manual, x10, values at 1", &manual, 1.0 },
        { "program 2", &fast, 0.7 },
        { "defaults again", &defaults, 0.5 },
    };
    for (int32_t appearance = 0; appearance < kAppearanceCount; ++appearance) {
        TestPainter t;
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << kNames[appearance] << ": " << step.what);
            const Picture layered = paintPanel(t.painter, appearance, *step.values, step.position);
            const Picture onePass = paintInOnePass(appearance, *step.values, step.position);
            size_t differing = 0;
            for (size_t i = 0; i < kTexturePixelCount; ++i) differing += layered.pixels[i] != onePass.pixels[i];
            EXPECT_EQ(differing, 0u);
        }
    }
}

TEST(PanelPaint, TextureIsCachedByAppearance)
{
    TestPainter t;
    EXPECT_EQ(t.painter.textureAppearance, -1);
    t.painter.ensureTexture(kAppearanceSilver);
    ASSERT_NE(t.painter.texture, nullptr);
    EXPECT_EQ(t.painter.texturePixels.size(), kTexturePixelCount);
    const CanvasImage* built = t.painter.texture;
    const uint32_t* memory = t.painter.texturePixels.data();
    t.painter.ensureTexture(kAppearanceSilver);
    EXPECT_EQ(t.painter.texture, built);  // nothing rebuilt
    t.painter.ensureTexture(kAppearanceOriginal);
    EXPECT_EQ(t.painter.textureAppearance, kAppearanceOriginal);
    EXPECT_EQ(t.painter.texturePixels.data(), memory);  // the buffer keeps its memory

    t.painter.disposeTexture();
    EXPECT_EQ(t.painter.texture, nullptr);
    EXPECT_EQ(t.painter.base, nullptr);
    EXPECT_EQ(t.painter.switches, nullptr);
    EXPECT_EQ(t.painter.frame, nullptr);
    t.painter.releasePixels();
    EXPECT_TRUE(t.painter.texturePixels.empty());
}

TEST(PanelPaint, CreditLineFitsTheFooter)
{
    const TextExtent extent = measureText(kCreditLine, 11, false, "Arial");
    EXPECT_GT(extent.width, 0);
    EXPECT_LE(extent.width, 851 - 49);
    EXPECT_LE(extent.height, 541 - 521);
}

// Pictures of the panel to look at, one per appearance, with the default
// values and the meter a little left of centre.
TEST(PanelPaint, WritesPicturesOfEachAppearance)
{
    const char* const files[] = { "panel-original.png", "panel-vintage.png", "panel-silver.png" };
    for (int32_t appearance = 0; appearance < kAppearanceCount; ++appearance) {
        SCOPED_TRACE(kNames[appearance]);
        const Picture picture = paintOnce(appearance, defaultParameterVector(), 0.38);
        EXPECT_TRUE(savePng(picture, files[appearance]));
    }
}
