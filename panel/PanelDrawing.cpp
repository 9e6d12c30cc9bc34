#include "panel/PanelDrawing.h"

#include <iterator>
#include <utility>

#include "panel/AppearancePalette.h"
#include "panel/PanelLayout.h"
#include "panel/WidgetGeometry.h"
#include "panel/WidgetStamp.h"

namespace {

constexpr const char* kArial = "Arial";
constexpr const char* kConsolas = "Consolas";
constexpr bool kBold = true;
constexpr bool kNormal = false;
constexpr bool kCentred = true;
constexpr bool kLeft = false;

// At a display scale the knob bodies and the fader handles are stamps of
// one drawn on its own (panel/WidgetStamp.h); at 1 they have no image.
struct PanelStamps {
    WidgetStamp knobBody;
    WidgetStamp faderHandle;
};

struct PanelInputs {
    int32_t appearance;
    const AppearancePalette& palette;
    const double* values;
    double displayPosition;
    bool base;      // draw the base layer
    bool switches;  // draw the switch layer
    bool moving;    // draw the value layer
    const PanelStamps& stamps;
};

// Where the knob bodies and fader tracks of the control columns stand, x
// from the column's left edge.
constexpr float kColumnCentre = 52.0f;
constexpr float kKnobCentreY = 279.0f;
constexpr float kFaderTop = 240.0f;

// Everything each widget draws around its reference point: the knob body's
// tick ends at radius 46.7 and its shadow 48 below its centre; the fader
// handle's shadow from 22.5 left to 24.5 right and from its top line 12.5
// above to 19 below its reference height. With a panel pixel to spare for
// anti-aliasing and for where either platform puts pixel centres.
constexpr StampBox kKnobBodyBox{ -49.0f, -49.0f, 49.0f, 51.0f };
constexpr StampBox kFaderHandleBox{ -25.0f, -15.0f, 27.0f, 21.0f };

// A stamped handle may land up to half a device pixel lower than a drawn
// one, with its anti-aliased bottom row below that: within a panel pixel.
constexpr float kStampedHandleReach = 1.0f;

// The knob body and the fader handle of the first column drawn on stamps
// for the others, at a scale, where a layer draws them. The handle is
// drawn at value 1, at the top of its travel.
void makeStamps(PanelStamps& stamps, const PanelInputs& in, double scale)
{
    if (scale == 1.0) return;
    const float x0 = columnLeft(0) + kColumnCentre;
    const bool fader = in.appearance == kAppearanceSilver;
    if (in.base && !fader) {
        WidgetStamp& stamp = stamps.knobBody;
        stamp.make(scale, x0, kKnobCentreY, kKnobBodyBox);
        if (stamp.image != nullptr) {
            Canvas on(stamp.image, scale, stamp.corner);
            on.drawKnobBody(x0, kKnobCentreY, in.appearance, in.palette.scale);
        }
    }
    if (in.moving && fader) {
        WidgetStamp& stamp = stamps.faderHandle;
        stamp.make(scale, x0, faderHandleHeight(kFaderTop, 1.0), kFaderHandleBox);
        if (stamp.image != nullptr) {
            Canvas on(stamp.image, scale, stamp.corner);
            on.drawFaderHandle(x0, kFaderTop, 1.0, in.palette.accent);
        }
    }
}

// Texts take their rectangle as (left, top, right, bottom), as the layout
// has them.
void textIn(Canvas& canvas, const char* text, float left, float top, float right, float bottom, int32_t size,
            uint32_t colour, bool bold, bool centred, const char* face = kArial)
{
    canvas.drawText(text, left, top, right - left, bottom - top, size, colour, bold, centred, face);
}

void drawFrameAndHeader(Canvas& canvas, const PanelInputs& in)
{
    if (!in.base) return;
    const AppearancePalette& palette = in.palette;

    // The inner edges of the texture's side strips.
    canvas.drawLine(25.0f, 5.0f, 25.0f, 554.0f, 0x3CDEE1CAu, 1.0f);
    canvas.drawLine(874.0f, 5.0f, 874.0f, 554.0f, 0x96000000u, 1.0f);

    canvas.fillRectangle(42.0f, 23.0f, 492.0f, 76.0f, 0x46000000u);  // plate shadow
    canvas.fillRectangle(40.0f, 20.0f, 492.0f, 75.0f,
                         verticalGradient(40.0f, 20.0f, 75.0f, palette.plateTop, palette.plateBottom));
    canvas.drawLine(41.0f, 21.0f, 531.0f, 21.0f, palette.plateHighlight, 1.0f);
    canvas.drawLine(41.0f, 94.0f, 531.0f, 94.0f, 0x91030F13u, 1.0f);
    for (int32_t y = 22; y <= 91; y += 3) {  // brushing: 24 fine lines
        canvas.drawLine(42.0f, static_cast<float>(y), 531.0f, static_cast<float>(y), palette.plateBrushing, 0.5f);
    }

    textIn(canvas, "TAMAROK 84", 58, 26, 378, 69, 34, palette.titleShadow, kBold, kLeft);
    textIn(canvas, "TAMAROK 84", 58, 25, 378, 68, 34, palette.title, kBold, kLeft);
    textIn(canvas, "MODULATED VCF  /  ELECTRONIC WHO-WHO EFFECT", 60, 70, 509, 87, 9, palette.title, kNormal, kLeft);
    textIn(canvas, "HK", 431, 31, 503, 59, 22, palette.title, kBold, kCentred);
    textIn(canvas, "1984 / 1.0", 431, 57, 503, 71, 8, palette.title, kNormal, kCentred);

    const bool brass = in.appearance == kAppearanceVintage;
    canvas.drawScrew(49.0f, 29.0f, brass);
    canvas.drawScrew(522.0f, 85.0f, brass);
}

// The lit appearance button is the appearance itself, so the whole selector
// belongs to the base layer.
void drawAppearanceSelector(Canvas& canvas, const PanelInputs& in)
{
    if (!in.base) return;
    textIn(canvas, "APPEARANCE", 600, 21, 770, 36, 9, in.palette.labelText, kBold, kLeft);
    textIn(canvas, "VST EFFECT", 774, 21, 859, 36, 9, in.palette.scale, kNormal, kCentred);
    for (int32_t i = 0; i < kAppearanceCount; ++i) {
        canvas.drawPlateButton(600.0f + 88.0f * static_cast<float>(i), 44.0f, 82.0f, kAppearanceNames[i],
                               i == in.appearance, in.appearance);
    }
    textIn(canvas, "FUNCTIONAL DIGITAL INTERPRETATION", 592, 83, 866, 97, 8, in.palette.scale, kNormal, kCentred);

    canvas.drawLine(40.0f, 112.0f, 859.0f, 112.0f, 0x64000000u, 1.0f);  // divider under the header
    canvas.drawLine(40.0f, 113.0f, 859.0f, 113.0f, 0x14FFFFFFu, 1.0f);
}

void drawPresetRow(Canvas& canvas, const PanelInputs& in)
{
    if (!in.switches) return;
    const int32_t litPreset = findLitPreset(in.values);
    for (int32_t p = 0; p < static_cast<int32_t>(std::size(kPresetLabels)); ++p) {
        canvas.drawPlateButton(40.0f + 164.0f * static_cast<float>(p), 128.0f, 156.0f, kPresetLabels[p],
                               p == litPreset, in.appearance);
    }
}

constexpr float kReadoutWindowTop = 342.0f;

void drawReadoutWindow(Canvas& canvas, const AppearancePalette& palette, float x)
{
    canvas.fillRectangle(x + 5.0f, kReadoutWindowTop, 94.0f, 25.0f, 0xFF081215u);
    canvas.drawLine(x + 5.0f, 367.0f, x + 99.0f, 367.0f, palette.windowUnderline, 0.8f);
    canvas.fillRectangle(x + 7.0f, 344.0f, 90.0f, 20.0f,
                         verticalGradient(x + 7.0f, 344.0f, 20.0f, 0xFF0E1E20u, 0xFF1F302Du));
    // A glass reflection that fades out halfway down the window.
    canvas.fillRectangle(x + 8.0f, 345.0f, 88.0f, 8.0f,
                         verticalGradient(x + 8.0f, 345.0f, 8.0f, 0x1883A593u, 0x0018302Bu));
}

// The window's top rows, down to where a fader handle's shadow can reach,
// drawn as the full window draws them: the same fills with the same brushes,
// over rows that its first fill makes opaque.
void drawReadoutWindowTop(Canvas& canvas, float x)
{
    constexpr float kRowsBelowTop = 8.0f;
    constexpr float kBottom = kReadoutWindowTop + kRowsBelowTop;
    canvas.fillRectangle(x + 5.0f, kReadoutWindowTop, 94.0f, kRowsBelowTop, 0xFF081215u);
    canvas.fillRectangle(x + 7.0f, 344.0f, 90.0f, kBottom - 344.0f,
                         verticalGradient(x + 7.0f, 344.0f, 20.0f, 0xFF0E1E20u, 0xFF1F302Du));
    canvas.fillRectangle(x + 8.0f, 345.0f, 88.0f, kBottom - 345.0f,
                         verticalGradient(x + 8.0f, 345.0f, 8.0f, 0x1883A593u, 0x0018302Bu));
}

void drawReadoutText(Canvas& canvas, const AppearancePalette& palette, float x, int32_t k, double value)
{
    char text[kReadoutBufferSize];
    formatReadout(k, value, text, sizeof text);
    textIn(canvas, text, x + 5.0f, 343, x + 99.0f, 366, 11, palette.readout, kNormal, kCentred, kConsolas);
}

void drawControlColumn(Canvas& canvas, const PanelInputs& in, int32_t k)
{
    const AppearancePalette& palette = in.palette;
    const float x = columnLeft(k);
    const float x0 = x + kColumnCentre;
    const bool fader = in.appearance == kAppearanceSilver;
    const WidgetStamp& knobBody = in.stamps.knobBody;
    const WidgetStamp& faderHandle = in.stamps.faderHandle;

    if (in.base) {
        const ColumnLabels& labels = kColumnLabels[k];
        textIn(canvas, labels.caption, x, 196, x + 104.0f, 217, 10, palette.captionShadow, kBold, kCentred);
        textIn(canvas, labels.caption, x, 195, x + 104.0f, 216, 10, palette.labelText, kBold, kCentred);
        textIn(canvas, labels.subCaption, x, 216, x + 104.0f, 231, 8, palette.scale, kNormal, kCentred);
        if (k == 0 || k == kColumnCount - 1) {
            // A groove left of the first column, and one setting OUTPUT apart.
            canvas.drawLine(x - 5.0f, 192.0f, x - 5.0f, 365.0f, 0x37000000u, 1.0f);
            canvas.drawLine(x - 4.0f, 192.0f, x - 4.0f, 365.0f, 0x14FFFFFFu, 1.0f);
        }
        if (fader) {
            canvas.drawFaderTrack(x0, kFaderTop, palette.scale);
        } else if (knobBody.image != nullptr) {
            canvas.drawStamp(knobBody.image, knobBody.placeFor(x0, kKnobCentreY));
        } else {
            canvas.drawKnobBody(x0, kKnobCentreY, in.appearance, palette.scale);
        }
    }
    if (in.moving) {
        if (fader) {
            const double value = in.values[k];
            float reach = 0.0f;
            if (faderHandle.image != nullptr) {
                canvas.drawStamp(faderHandle.image, faderHandle.placeFor(x0, faderHandleHeight(kFaderTop, value)));
                reach = kStampedHandleReach;
            } else {
                canvas.drawFaderHandle(x0, kFaderTop, value, palette.accent);
            }
            // Near value 0 the handle's shadow reaches a few rows into the
            // readout window, which is drawn after it and covers those rows.
            // Drawing those rows again leaves the window to the base layer.
            if (faderHandleBottom(kFaderTop, value) + reach > kReadoutWindowTop) drawReadoutWindowTop(canvas, x);
        } else {
            canvas.drawKnobPointer(x0, kKnobCentreY, in.values[k], palette.accent);
        }
    }
    if (in.base) drawReadoutWindow(canvas, palette, x);
    if (in.moving) drawReadoutText(canvas, palette, x, k, in.values[k]);
}

void drawSelectorRow(Canvas& canvas, const PanelInputs& in)
{
    const AppearancePalette& palette = in.palette;
    if (in.base) {
        canvas.drawLine(41.0f, 384.0f, 690.0f, 384.0f, 0x5F000000u, 1.0f);
        canvas.drawLine(41.0f, 385.0f, 690.0f, 385.0f, 0x19FFFFFFu, 1.0f);
        textIn(canvas, "CONTROL MODE", 40, 379, 190, 396, 9, palette.scale, kBold, kCentred);
        textIn(canvas, "WAVEFORM", 212, 379, 392, 396, 9, palette.scale, kBold, kCentred);
        textIn(canvas, "RATE RANGE", 412, 379, 520, 396, 9, palette.scale, kBold, kCentred);
    }
    if (in.switches) {
        // Never lit: they show the current choice.
        canvas.drawPlateButton(40.0f, 399.0f, 150.0f, controlModeLabel(in.values), false, in.appearance);
        canvas.drawPlateButton(212.0f, 399.0f, 180.0f, waveformLabel(in.values), false, in.appearance);
        canvas.drawPlateButton(412.0f, 399.0f, 108.0f, rateRangeLabel(in.values), false, in.appearance);
    }
    if (in.base) canvas.drawBypassHousing(palette.labelText);
    if (in.switches) canvas.drawBypassRocker(isProcessing(in.values), in.appearance, palette.labelText);
}

void drawControlMeter(Canvas& canvas, const PanelInputs& in)
{
    if (in.base) {
        canvas.fillRectangle(562.0f, 387.0f, 125.0f, 105.0f,
                             verticalGradient(562.0f, 387.0f, 105.0f, 0xFF081315u, 0xFF4F5B56u));
        canvas.fillRectangle(566.0f, 391.0f, 117.0f, 94.0f,
                             verticalGradient(566.0f, 391.0f, 94.0f, 0xFFE2D6ACu, 0xFFA89F7Eu));
        // The scale: the circle of radius 47 around (625, 454) from -62 to
        // +62 degrees off straight up, which GDI+ counts from 208 over 124.
        canvas.drawArc(578.0f, 407.0f, 94.0f, 94.0f, 208.0f, 124.0f, 0xFF41422Fu, 1.0f);
        for (int32_t j = 0; j <= 8; ++j) {
            canvas.drawDialLine(625.0f, 454.0f, -62.0 + 15.5 * j, 42.0, 47.0, 0xFF4C4932u, 0.8f);
        }
    }
    if (in.moving) {
        // The needle pivots one pixel below the scale's centre, under a cap.
        canvas.drawDialLine(625.0f, 455.0f, meterAngleDegrees(in.displayPosition), 0.0, 44.0, 0xFF88341Bu, 1.5f);
        canvas.fillEllipse(621.0f, 451.0f, 8.0f, 8.0f,
                           Gradient{ 621.0f, 451.0f, 0xFF55593Fu, 626.6f, 459.0f, 0xFF152522u });
    }
    // Below the cap, clear of the needle at any angle.
    if (in.base) textIn(canvas, "CONTROL", 578, 462, 670, 479, 8, 0xFF40422Fu, kBold, kCentred);
}

void drawNotesFooterAndCorners(Canvas& canvas, const PanelInputs& in)
{
    if (!in.base) return;
    const AppearancePalette& palette = in.palette;
    textIn(canvas, "FREE-RUNNING LFO  /  SAVE SETTINGS WITH YOUR PROJECT", 42, 447, 532, 466, 9, palette.scale,
           kNormal, kLeft);
    textIn(canvas, "FUNCTIONAL MODEL  /  NOT A COMPONENT-LEVEL EMULATION", 42, 472, 532, 489, 8, palette.scale,
           kNormal, kLeft);

    canvas.fillRectangle(40.0f, 517.0f, 820.0f, 29.0f,
                         verticalGradient(40.0f, 517.0f, 29.0f, palette.footerTop, palette.footerBottom));
    canvas.drawLine(40.0f, 517.0f, 860.0f, 517.0f, 0x50000000u, 1.0f);
    canvas.drawLine(40.0f, 546.0f, 860.0f, 546.0f, 0x2DFFFFFFu, 1.0f);
    textIn(canvas, kCreditLine, 49, 521, 851, 541, 11, palette.footerText, kNormal, kCentred);

    const bool brass = in.appearance == kAppearanceVintage;
    for (const auto& [x, y] : { std::pair{ 34.0f, 12.0f }, { 34.0f, 548.0f }, { 866.0f, 12.0f }, { 866.0f, 548.0f } }) {
        canvas.drawScrew(x, y, brass);
    }
}

}  // namespace

void drawPanel(Canvas& canvas, int32_t appearance, const double* values, double displayPosition, uint32_t layers)
{
    PanelStamps stamps;
    const PanelInputs in{ appearance,
                          kAppearancePalettes[appearance],
                          values,
                          displayPosition,
                          (layers & kBaseLayer) != 0,
                          (layers & kSwitchLayer) != 0,
                          (layers & kValueLayer) != 0,
                          stamps };
    makeStamps(stamps, in, canvas.deviceScale());
    drawFrameAndHeader(canvas, in);
    drawAppearanceSelector(canvas, in);
    drawPresetRow(canvas, in);
    for (int32_t k = 0; k < kColumnCount; ++k) drawControlColumn(canvas, in, k);
    drawSelectorRow(canvas, in);
    drawControlMeter(canvas, in);
    drawNotesFooterAndCorners(canvas, in);
}
