#pragma once
// The eleven automatable parameters: their table, the two helpers every writer
// of the store goes through, and the mapping between normalized and plain
// values that the host's texts use.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>

enum ParameterIndex : int32_t {
    kRate,
    kCentre,
    kDepth,
    kBlend,
    kResonance,
    kInput,
    kOutput,
    kBypass,
    kWaveform,
    kMode,
    kRange,
    kParameterCount
};

struct ParameterInfo {
    const char* name;
    const char* unit;
    double minimum, maximum;  // plain values at normalized 0 and 1
    double defaultValue;      // normalized
    int32_t steps;            // 0: continuous; otherwise steps + 1 positions
};

inline constexpr ParameterInfo kParameterInfo[] = {
    // name         unit   minimum  maximum  defaultValue          steps
    { "Rate",       "Hz",  0.05,    2.0,     0.62,                 0 },
    { "Centre",     "Hz",  80.0,    8000.0,  0.5,                  0 },
    { "Depth",      "oct", 0.0,     3.0,     0.4,                  0 },
    { "Blend",      "%",   0.0,     100.0,   0.65,                 0 },
    { "Resonance",  "Q",   0.5,     6.0,     0.27,                 0 },
    { "Input",      "dB",  -24.0,   12.0,    0.6666666666666666,   0 },  // 0 dB
    { "Output",     "dB",  -24.0,   6.0,     0.8,                  0 },  // 0 dB
    { "Bypass",     "",    0.0,     1.0,     0.0,                  1 },
    { "Waveform",   "",    0.0,     2.0,     0.0,                  2 },
    { "Mode",       "",    0.0,     1.0,     1.0,                  1 },
    { "Range",      "",    0.0,     1.0,     0.0,                  1 },
};
static_assert(std::size(kParameterInfo) == kParameterCount);

using ParameterVector = std::array<double, kParameterCount>;

// The live store: one atomic double per parameter, read and written whole by
// the host's threads, the editor and the audio thread without a lock.
using ParameterStore = std::array<std::atomic<double>, kParameterCount>;
static_assert(std::atomic<double>::is_always_lock_free);

constexpr ParameterVector defaultParameterVector()
{
    ParameterVector values{};
    for (size_t i = 0; i < values.size(); ++i) values[i] = kParameterInfo[i].defaultValue;
    return values;
}

constexpr double kLn40 = 3.6888794541139363;   // ln(40): Rate spans 0.05 to 2 Hz
constexpr double kLn100 = 4.605170185988092;   // ln(100): Centre spans two decades

// Indices come from the host as signed numbers; compared unsigned, a negative
// index is simply out of range.
inline bool isParameterIndex(int32_t index)
{
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(kParameterCount);
}

// NaN, the infinities and negatives give 0, values above 1 give 1.
double clampUnit(double x);

// Snaps a switch onto its grid, rounding halves away from zero.
double quantizeToSteps(double v, int32_t steps);

// clampUnit then quantizeToSteps with the parameter's own steps: the rule every
// writer of the store but the bypass request follows.
double sanitizeParameter(int32_t index, double value);

double plainFromNormalized(int32_t index, double v);
double normalizedFromPlain(int32_t index, double x);

// Writes the host's display text for a normalized value ("%.1f", or On/Off
// for Bypass) into a buffer of bufferSize bytes.
void formatParameterDisplay(int32_t index, double value, char* buffer, size_t bufferSize);
