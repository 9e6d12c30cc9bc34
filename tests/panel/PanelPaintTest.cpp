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
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "panel/AppearancePalette.h"
#include "panel/ImageEnlargement.h"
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

// Points at least a pixel inside flat areas of every element, for the given
// values; some only where knobs are shown, some only where faders are.
enum Shows : uint32_t { kKnobs = 1, kFaders = 2, kEither = kKnobs | kFaders };
struct FlatProbe { const char* element; int32_t x, y; Shows shows; };

std::vector<FlatProbe> flatAreaProbes(const ParameterVector& values)
{
    std::vector<FlatProbe> probes = {
        { "header plate", 400, 42, kEither },  // between two brushing lines
        { "lit appearance button", 606, 52, kEither },
        { "unlit appearance button", 695, 50, kEither },
        { "lit preset", 48, 135, kEither },
        { "unlit preset", 210, 135, kEither },
        { "selector plate", 45, 405, kEither },
        { "bypass housing", 722, 410, kEither },
        { "pressed rocker half", 728, 421, kEither },
        { "raised rocker half", 754, 421, kEither },
        { "meter bezel", 563, 440, kEither },
        { "meter face, top", 572, 396, kEither },
        { "meter face, bottom", 678, 480, kEither },
        { "footer, left", 60, 530, kEither },
        { "footer, right", 840, 530, kEither },
    };
    for (int32_t k = 0; k < kColumnCount; ++k) {
        const auto x0 = static_cast<int32_t>(columnLeft(k)) + 52;
        probes.push_back({ "readout window", x0 - 42, 361, kEither });
        // The knob's face near its centre, across from the pointer.
        const PanelPoint face = dialPoint(x0, 278.0, knobPointerAngle(values[k]) + 180.0, 4.0);
        probes.push_back({ "knob face", static_cast<int32_t>(face.x), static_cast<int32_t>(face.y), kKnobs });
        probes.push_back({ "fader track", x0 - 25, 244, kFaders });
        // The handle's light upper part, left of its grip lines.
        const auto handle = static_cast<int32_t>(std::floor(faderHandleHeight(240.0f, values[k])));
        probes.push_back({ "fader handle", x0 - 16, handle - 8, kFaders });
    }
    return probes;
}

bool isShown(const FlatProbe& probe, int32_t appearance)
{
    const Shows shown = appearance == kAppearanceSilver ? kFaders : kKnobs;
    return (probe.shows & shown) != 0;
}

// The largest difference of the three channels.
int32_t channelDistance(Rgb a, Rgb b)
{
    return (std::max)({ std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue) });
}

// The device pixel whose centre lies nearest the centre of panel pixel p at
// a scale.
int32_t scaledPixel(int32_t p, double scale)
{
    return static_cast<int32_t>(std::floor(scale * (p + 0.5)));
}

// The picture enlarged to twice its size with bilinear interpolation, each
// new pixel's centre mapped back onto the old pixels' centres, edges
// repeated: how a 100 % panel looks when the window system enlarges it.
Picture enlargedTwice(const Picture& picture)
{
    Picture enlarged;
    enlarged.width = 2 * picture.width;
    enlarged.height = 2 * picture.height;
    enlarged.pixels.resize(size_t(enlarged.width) * enlarged.height);
    const auto sample = [](int32_t x, int32_t limit) {
        const double u = std::clamp((x + 0.5) / 2.0 - 0.5, 0.0, limit - 1.0);
        const auto i = (std::min)(static_cast<int32_t>(u), limit - 2);
        return std::pair{ i, u - i };
    };
    for (int32_t y = 0; y < enlarged.height; ++y) {
        // Plain variables, not a structured binding: the lambda below uses them.
        const std::pair<int32_t, double> row = sample(y, picture.height);
        const int32_t y0 = row.first;
        const double fy = row.second;
        for (int32_t x = 0; x < enlarged.width; ++x) {
            const std::pair<int32_t, double> column = sample(x, picture.width);
            const int32_t x0 = column.first;
            const double fx = column.second;
            uint32_t colour = 0;
            for (int shift : { 16, 8, 0 }) {
                const auto c = [&](int32_t dx, int32_t dy) {
                    return static_cast<double>((picture.at(x0 + dx, y0 + dy) >> shift) & 0xFF);
                };
                const double top = c(0, 0) + fx * (c(1, 0) - c(0, 0));
                const double bottom = c(0, 1) + fx * (c(1, 1) - c(0, 1));
                colour |= static_cast<uint32_t>(std::lround(top + fy * (bottom - top))) << shift;
            }
            enlarged.pixels[size_t(enlarged.width) * y + x] = colour;
        }
    }
    return enlarged;
}

// How sharply text stands out in a window of a picture (device pixels, right
// and bottom exclusive). Each pixel's brightness is placed between the
// window's background (its median) and the pixel furthest from it: a pixel at
// least three quarters of the way is ink, one between a quarter and three
// quarters is on an edge. A sharp edge has few pixels between background and
// ink; an enlarged one twice as many.
struct TextEdges {
    int32_t ink, edge;
    double edgeShare() const { return ink + edge > 0 ? static_cast<double>(edge) / (ink + edge) : 1.0; }
};

TextEdges textEdges(const Picture& picture, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    std::vector<int32_t> levels;
    for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = left; x < right; ++x) {
            const Rgb c = picture.rgb(x, y);
            levels.push_back(c.red + c.green + c.blue);
        }
    }
    std::vector<int32_t> sorted = levels;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const int32_t background = sorted[sorted.size() / 2];
    int32_t contrast = 1;
    for (int32_t level : levels) contrast = (std::max)(contrast, std::abs(level - background));
    TextEdges edges{ 0, 0 };
    for (int32_t level : levels) {
        const double t = std::abs(level - background) / static_cast<double>(contrast);
        if (t >= 0.75) {
            ++edges.ink;
        } else if (t > 0.25) {
            ++edges.edge;
        }
    }
    return edges;
}

}  // namespace

// At a display scale the texture is enlarged by enlargeImage; the paint
// must show exactly those pixels, in place and in the right channel order.
TEST(PanelPaint, TextureShowsWhereNothingIsDrawn)
{
    struct Probe { int32_t x, y; };
    const Probe probes[] = {
        { 300, 175 }, { 600, 185 }, { 200, 505 }, { 700, 500 },  // face between the rows
        { 10, 300 }, { 12, 200 }, { 887, 300 }, { 895, 450 },    // side strips
        { 0, 0 }, { 899, 559 },                                   // corners
    };
    for (double scale : { 1.0, 1.5, 2.0 }) {
        for (int32_t appearance = 0; appearance < kAppearanceCount; ++appearance) {
            SCOPED_TRACE(testing::Message() << kNames[appearance] << " scale=" << scale);
            std::vector<uint32_t> texture(kTexturePixelCount);
            buildPanelTexture(appearance, texture.data());
            const int32_t width = scaledPanelWidth(scale);
            const int32_t height = scaledPanelHeight(scale);
            std::vector<uint32_t> enlarged(size_t(width) * height);
            enlargeImage(texture.data(), kPanelWidth, kPanelHeight, scale, enlarged.data(), width, height);
            TestPainter t;
            t.painter.setScale(scale);
            const Picture picture = paintPanel(t.painter, appearance, defaultParameterVector(), 0.5);
            for (const Probe& p : probes) {
                const int32_t x = scaledPixel(p.x, scale);
                const int32_t y = scaledPixel(p.y, scale);
                SCOPED_TRACE(testing::Message() << "x=" << x << " y=" << y);
                EXPECT_EQ(picture.at(x, y), enlarged[size_t(width) * y + x] & 0x00FFFFFFu);
            }
        }
    }
}

// The flat-area probes, where any platform must give the colours of the
// committed pictures of the Windows panel (docs/), painted with the default
// values and the meter at 0.38. Renderers may place a gradient's colours half
// a pixel apart, which moves a steep one by a few levels.
TEST(PanelPaint, FlatAreasHaveTheColoursOfTheCommittedPictures)
{
    constexpr int32_t kTolerance = 4;
    const ParameterVector values = defaultParameterVector();
    const std::vector<FlatProbe> probes = flatAreaProbes(values);
    const char* const files[] = { "panel-original.png", "panel-vintage.png", "panel-silver.png" };
    for (int32_t appearance = 0; appearance < kAppearanceCount; ++appearance) {
        SCOPED_TRACE(kNames[appearance]);
        const Picture committed = loadPng((std::string(TAMAROK_DOCS_DIR) + "/" + files[appearance]).c_str());
        ASSERT_EQ(committed.pixels.size(), kTexturePixelCount) << "cannot read the committed picture";
        const Picture picture = paintOnce(appearance, values, 0.38);
        for (const FlatProbe& p : probes) {
            if (!isShown(p, appearance)) continue;
            SCOPED_TRACE(testing::Message() << p.element << " x=" << p.x << " y=" << p.y);
            const Rgb a = picture.rgb(p.x, p.y);
            const Rgb b = committed.rgb(p.x, p.y);
            EXPECT_LE((std::max)({ std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue) }),
                      kTolerance)
                << std::hex << picture.at(p.x, p.y) << " against " << committed.at(p.x, p.y);
        }
    }
}

// Each readout's text stands in the middle of its window.
TEST(PanelPaint, ReadoutsAreCentredInTheirWindows)
{
    for (int32_t appearance = 0; appearance < kAppearanceCount; ++appearance) {
        const Picture picture = paintOnce(appearance, defaultParameterVector());
        for (int32_t k = 0; k < kColumnCount; ++k) {
            SCOPED_TRACE(testing::Message() << kNames[appearance] << " column=" << k);
            // The window's inside, x + 7 to x + 96 and y 344 to 363, is dark;
            // the readout colours are light.
            const auto x = static_cast<int32_t>(columnLeft(k));
            int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN, ink = 0;
            for (int32_t y = 344; y <= 363; ++y) {
                for (int32_t px = x + 7; px <= x + 96; ++px) {
                    if (picture.rgb(px, y).green < 120) continue;
                    ++ink;
                    left = (std::min)(left, px);
                    right = (std::max)(right, px);
                    top = (std::min)(top, y);
                    bottom = (std::max)(bottom, y);
                }
            }
            EXPECT_GT(ink, 40);
            EXPECT_GT(right - left, 25);
            EXPECT_NEAR(left + right, 2 * x + 104, 4);   // the middle of x + 5 to x + 99
            EXPECT_NEAR(top + bottom, 342 + 367, 5);     // and of y 342 to 367
        }
    }
}

TEST(PanelPaint, LitPresetShowsItsAmberIndicatorLine)
{
    // An unlit cream "VINTAGE" plate is a little amber itself (about 44).
    struct Look { int32_t appearance; int32_t unlitBelow; };
    const Look looks[] = { { kAppearanceOriginal, 20 }, { kAppearanceVintage, 60 }, { kAppearanceSilver, 20 } };
    for (const Look& look : looks) {
        for (int32_t program = 0; program < kProgramCount; ++program) {
            SCOPED_TRACE(testing::Message() << kNames[look.appearance] << " program=" << program);
            const Picture picture = paintOnce(look.appearance, kFactoryPrograms[program]);
            for (int32_t p = 0; p < kProgramCount; ++p) {
                SCOPED_TRACE(testing::Message() << "button=" << p);
                // The indicator runs along y 153 from 4 pixels inside either end.
                const int32_t x = 40 + 164 * p + 30;
                const Rgb c = picture.rgb(x, 153);
                const int32_t best = (std::max)(amberness(c), amberness(picture.rgb(x, 152)));
                if (p == program) {
                    EXPECT_GT(best, 110);
                } else {
                    EXPECT_LT(best, look.unlitBelow);
                }
            }
        }
        ParameterVector moved = kFactoryPrograms[2];
        moved[kCentre] += 0.01;
        const Picture none = paintOnce(look.appearance, moved);
        for (int32_t p = 0; p < kProgramCount; ++p) {
            EXPECT_LT(amberness(none.rgb(40 + 164 * p + 30, 153)), look.unlitBelow) << kNames[look.appearance] << p;
        }
    }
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
    for (int32_t appearance = 0; appearance < kAppearanceCount; ++appearance) {
        SCOPED_TRACE(kNames[appearance]);
        ParameterVector values = defaultParameterVector();
        const Picture lit = paintOnce(appearance, values);
        values[kBypass] = 1.0;
        const Picture dark = paintOnce(appearance, values);
        // Six translucent discs up to radius 9, green or amber, brighten the
        // panel round the lamp.
        EXPECT_GT(lit.rgb(801, 418).green, dark.rgb(801, 418).green);
        EXPECT_EQ(lit.at(801, 422), dark.at(801, 422));
    }
}

TEST(PanelPaint, MeterNeedleEndsWhereThePositionSays)
{
    struct Case { double position; double degrees; };
    const Case cases[] = { { 0.0, -62.0 }, { 0.5, 0.0 }, { 1.0, 62.0 }, { -3.0, -62.0 }, { 7.0, 62.0 } };
    const double probeAngles[] = { -62.0, 0.0, 62.0 };
    for (int32_t appearance = 0; appearance < kAppearanceCount; ++appearance) {
        for (const Case& c : cases) {
            const Picture picture = paintOnce(appearance, defaultParameterVector(), c.position);
            for (double angle : probeAngles) {
                SCOPED_TRACE(testing::Message() << kNames[appearance] << " position=" << c.position
                                                << " probe angle=" << angle);
                // Inside the scale (radius 42 to 47) and clear of the pivot cap.
                const PanelPoint p = dialPoint(625.0, 455.0, angle, 38.0);
                const int32_t best = picture.bestNear(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), redness);
                EXPECT_EQ(best > 50, angle == c.degrees) << best;
            }
            // Straight up, the needle's end at radius 44 is at (625, 411).
            if (c.degrees == 0.0) {
                EXPECT_GT(picture.bestNear(625, 412, redness), 30) << kNames[appearance];
            }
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

// At a display scale the handles are stamps of one handle, placed on whole
// device pixels: each must still stand where its own value puts it, also
// where that falls between device pixels (value 0.75, reference height
// 261.5).
TEST(PanelPaint, SilverFaderIndexLinesFollowTheValues)
{
    struct Case { double value; int32_t indexRow; };
    const Case cases[] = { { 1.0, 239 }, { 0.75, 261 }, { 0.5, 282 }, { 0.0, 325 } };
    for (double scale : { 1.0, 1.5, 2.0 }) {
        for (const Case& c : cases) {
            TestPainter t;
            t.painter.setScale(scale);
            const Picture picture =
                paintPanel(t.painter, kAppearanceSilver, withAll(defaultParameterVector(), c.value), 0.5);
            for (int32_t k = 0; k < kColumnCount; ++k) {
                const int32_t x = scaledPixel(static_cast<int32_t>(columnLeft(k)) + 52 + 10, scale);
                for (const Case& probe : cases) {
                    SCOPED_TRACE(testing::Message() << "scale=" << scale << " value=" << c.value << " column=" << k
                                                    << " row=" << probe.indexRow);
                    const int32_t best =
                        (std::max)(blueness(picture.rgb(x, scaledPixel(probe.indexRow, scale))),
                                   blueness(picture.rgb(x, scaledPixel(probe.indexRow - 1, scale))));
                    if (probe.indexRow == c.indexRow) {
                        EXPECT_GT(best, 45);
                    } else {
                        EXPECT_LT(best, 25);
                    }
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
    // Where every edge on the panel falls on a device pixel's edge, at 100 %
    // and 200 %, the two are equal. At 175 % a readout window's sides fall
    // halfway across device pixels: where a fader handle's shadow reaches the
    // window, the layered paint blends those pixels' share of the window over
    // the shadow twice, the one pass once, and Cairo's anti-aliasing puts the
    // two up to 5 levels apart there.
    struct Scale { double scale; int32_t tolerance; };
    const Scale scales[] = { { 1.0, 0 }, { 1.75, 8 }, { 2.0, 0 } };
    for (const Scale& s : scales) {
        for (int32_t appearance = 0; appearance < kAppearanceCount; ++appearance) {
            TestPainter t;
            t.painter.setScale(s.scale);
            for (const Step& step : steps) {
                SCOPED_TRACE(testing::Message() << kNames[appearance] << " scale=" << s.scale << ": " << step.what);
                const Picture layered = paintPanel(t.painter, appearance, *step.values, step.position);
                const Picture onePass = paintInOnePass(appearance, *step.values, step.position, s.scale);
                ASSERT_EQ(layered.pixels.size(), onePass.pixels.size());
                size_t differing = 0;
                for (int32_t y = 0; y < layered.height; ++y) {
                    for (int32_t x = 0; x < layered.width; ++x) {
                        differing += channelDistance(layered.rgb(x, y), onePass.rgb(x, y)) > s.tolerance;
                    }
                }
                EXPECT_EQ(differing, 0u);
            }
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

// Pictures of the panel at 200 %, to look at, as WritesPicturesOfEachAppearance
// paints them at 100 %: shapes and text drawn at that size, not enlarged.
TEST(PanelPaint, WritesPicturesOfEachAppearanceAtTwiceTheSize)
{
    const char* const files[] = { "panel-200-original.png", "panel-200-vintage.png", "panel-200-silver.png" };
    for (int32_t appearance = 0; appearance < kAppearanceCount; ++appearance) {
        SCOPED_TRACE(kNames[appearance]);
        TestPainter t;
        t.painter.setScale(2.0);
        const Picture picture = paintPanel(t.painter, appearance, defaultParameterVector(), 0.38);
        EXPECT_TRUE(savePng(picture, files[appearance]));
    }
}

// The flat-area probes at 150 % and 200 %, at the device pixel nearest each
// probe's centre, against the same build's 100 % paint. A gradient is sampled
// there up to half a panel pixel from where the 100 % pixel samples it, which
// can move the steepest probed one (the fader handle's, about 6 levels a
// pixel) by 3 levels; as measured no probe is more than 2 levels off.
TEST(PanelPaint, FlatAreasKeepTheirColoursWhenScaled)
{
    constexpr int32_t kTolerance = 4;
    const ParameterVector values = defaultParameterVector();
    const std::vector<FlatProbe> probes = flatAreaProbes(values);
    for (int32_t appearance = 0; appearance < kAppearanceCount; ++appearance) {
        const Picture original = paintOnce(appearance, values, 0.38);
        for (double scale : { 1.5, 2.0 }) {
            SCOPED_TRACE(testing::Message() << kNames[appearance] << " scale=" << scale);
            TestPainter t;
            t.painter.setScale(scale);
            const Picture scaled = paintPanel(t.painter, appearance, values, 0.38);
            ASSERT_EQ(scaled.width, scaledPanelWidth(scale));
            ASSERT_EQ(scaled.height, scaledPanelHeight(scale));
            for (const FlatProbe& p : probes) {
                if (!isShown(p, appearance)) continue;
                SCOPED_TRACE(testing::Message() << p.element << " x=" << p.x << " y=" << p.y);
                const int32_t x = scaledPixel(p.x, scale);
                const int32_t y = scaledPixel(p.y, scale);
                EXPECT_LE(channelDistance(scaled.rgb(x, y), original.rgb(p.x, p.y)), kTolerance)
                    << std::hex << scaled.at(x, y) << " against " << original.at(p.x, p.y);
            }
        }
    }
}

// Text at 200 % is set at that size, not enlarged: around each text a
// smaller share of its pixels lies between background and ink than in the
// 100 % paint enlarged with bilinear interpolation, which spreads every edge
// over two pixels. As measured, 16 to 42 % of the text's pixels are on edges
// at 200 % and 59 to 89 % in the enlarged paint, on both platforms; the text
// stretched from 100 % instead gives about the enlarged share.
TEST(PanelPaint, TextAtTwiceTheSizeIsSharperThanThePanelEnlarged)
{
    struct Window { const char* text; int32_t appearance, left, top, right, bottom; };
    const Window windows[] = {
        { "readout 800.00 Hz, mono 11", kAppearanceOriginal, 163, 344, 253, 364 },
        { "caption CENTRE, bold 10", kAppearanceOriginal, 156, 196, 260, 216 },
        { "credit line, 11", kAppearanceOriginal, 49, 521, 851, 541 },
        { "CONTROL, dark on the meter face, bold 8", kAppearanceVintage, 578, 462, 670, 479 },
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.text);
        const Picture original = paintOnce(w.appearance, defaultParameterVector(), 0.38);
        TestPainter t;
        t.painter.setScale(2.0);
        const Picture sharp = paintPanel(t.painter, w.appearance, defaultParameterVector(), 0.38);
        const TextEdges atOneToOne = textEdges(original, w.left, w.top, w.right, w.bottom);
        const TextEdges drawn = textEdges(sharp, 2 * w.left, 2 * w.top, 2 * w.right, 2 * w.bottom);
        const TextEdges enlarged = textEdges(enlargedTwice(original), 2 * w.left, 2 * w.top, 2 * w.right, 2 * w.bottom);
        // The text is there, at four times the area.
        EXPECT_GT(drawn.ink, 2 * atOneToOne.ink);
        EXPECT_LT(drawn.edgeShare(), (2.0 / 3.0) * enlarged.edgeShare())
            << "edge pixels " << drawn.edge << " of " << drawn.ink + drawn.edge << ", enlarged " << enlarged.edge
            << " of " << enlarged.ink + enlarged.edge;
    }
}

// A new scale lets the layers and the frame go and paints at its size; the
// texture, at panel resolution, stays; back at 1 the paint is what it was.
TEST(PanelPaint, NewScaleRemakesTheLayersAtItsSize)
{
    const ParameterVector values = defaultParameterVector();
    constexpr size_t kPanelBytes = kTexturePixelCount * 4;
    TestPainter t;
    const Picture first = paintPanel(t.painter, kAppearanceOriginal, values, 0.5);
    EXPECT_EQ(t.painter.pixelMemoryBytes(), 4 * kPanelBytes);  // texture, base, switches, frame
    const CanvasImage* texture = t.painter.texture;
    t.painter.setScale(1.0);
    EXPECT_NE(t.painter.frame, nullptr);  // the same scale keeps them

    t.painter.setScale(2.0);
    EXPECT_EQ(t.painter.base, nullptr);
    EXPECT_EQ(t.painter.switches, nullptr);
    EXPECT_EQ(t.painter.frame, nullptr);
    EXPECT_EQ(t.painter.texture, texture);
    const Picture twice = paintPanel(t.painter, kAppearanceOriginal, values, 0.5);
    EXPECT_EQ(twice.width, 1800);
    EXPECT_EQ(twice.height, 1120);
    EXPECT_EQ(t.painter.pixelMemoryBytes(), kPanelBytes + 3 * 4 * kPanelBytes);

    t.painter.setScale(1.0);
    EXPECT_EQ(paintPanel(t.painter, kAppearanceOriginal, values, 0.5).pixels, first.pixels);
}

TEST(PanelPaint, ScaleStaysWithinOneToThree)
{
    struct Case { double requested, scale; };
    const Case cases[] = {
        { 1.25, 1.25 }, { 3.0, 3.0 }, { 0.5, 1.0 }, { 0.0, 1.0 }, { -2.0, 1.0 }, { 3.5, 3.0 },
        { std::numeric_limits<double>::infinity(), 3.0 }, { std::numeric_limits<double>::quiet_NaN(), 1.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "requested " << c.requested);
        PanelPainter painter;
        painter.setScale(c.requested);
        EXPECT_EQ(painter.scale, c.scale);
    }
}
