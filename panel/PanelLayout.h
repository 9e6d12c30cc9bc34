#pragma once
// What the panel shows, worked out from the paint's inputs without drawing:
// the label tables, the lit preset, the selector labels, the readouts and the
// meter angle.

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "panel/AppearancePalette.h"

inline constexpr const char* kAppearanceNames[] = { "ORIGINAL", "VINTAGE", "SILVER" };
static_assert(std::size(kAppearanceNames) == kAppearanceCount);

inline constexpr const char* kPresetLabels[] = {
    "01  SWEEP", "02  PEDAL", "03  FAST", "04  RISE", "05  FALL",
};

// Column k shows parameter k.
struct ColumnLabels {
    const char* caption;
    const char* subCaption;
};
inline constexpr ColumnLabels kColumnLabels[] = {
    { "RATE",      "P7 / BASE Hz" },
    { "CENTRE",    "P5 + P11 / VCF" },
    { "DEPTH",     "P9 / SWEEP" },
    { "BLEND",     "P2 / DRY-WET" },
    { "RESONANCE", "DIGITAL Q *" },
    { "INPUT",     "P1 / LEVEL" },
    { "OUTPUT",    "P3 / GAIN" },
};
constexpr int32_t kColumnCount = static_cast<int32_t>(std::size(kColumnLabels));

// The footer's credit line, one line in the footer strip.
inline constexpr const char* kCreditLine =
    "IN TRIBUTE TO THE DESIGNER OF THE ORIGINAL HARDWARE  /  DIGITAL INTERPRETATION BY THE TAMAROK84 DEVELOPERS";

inline constexpr const char* kControlModeLabels[] = { "MANUAL", "LFO" };
inline constexpr const char* kWaveformLabels[] = { "TRIANGLE", "SAW UP", "SAW DOWN" };
inline constexpr const char* kRateRangeLabels[] = { "x1", "x10" };

// Left edge of control column k; the columns stand 116 pixels apart.
constexpr float columnLeft(int32_t k)
{
    return 40.0f + 116.0f * static_cast<float>(k);
}

// What the panel's discrete elements show: the lit preset (-1: none), the
// three selector labels and the bypass switch. Labels come from the constant
// tables, so equal labels are equal pointers.
struct PanelSwitches {
    int32_t litPreset = -1;
    const char* controlMode = nullptr;
    const char* waveform = nullptr;
    const char* rateRange = nullptr;
    bool processing = true;

    bool operator==(const PanelSwitches&) const = default;
};

PanelSwitches panelSwitches(const double* values);

// The last factory program that values (11 normalized values) match within
// 1e-5 in every parameter, or -1 when none does.
int32_t findLitPreset(const double* values);

// Bypass below one half: the plug-in processes.
bool isProcessing(const double* values);

const char* controlModeLabel(const double* values);
const char* waveformLabel(const double* values);
const char* rateRangeLabel(const double* values);

// The readout under column k (0 to 6) as UTF-8: the plain value with two
// decimals and the parameter's unit, for example "800.00 Hz"; the texts
// hosts show of a value (ParameterText.h) are the same.
constexpr size_t kReadoutBufferSize = 64;
void formatReadout(int32_t column, double value, char* buffer, size_t bufferSize);

// The CONTROL meter's needle, degrees from straight up: -62 at position 0,
// +62 at position 1; positions outside [0, 1] stop at the ends.
double meterAngleDegrees(double displayPosition);
