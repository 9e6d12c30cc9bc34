#pragma once
// The texts hosts show for a parameter's value and read back: a switch's
// word for each of its positions, and a continuous value as the panel's
// readout shows it, two decimals of its plain value (the unit apart).

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "plugin/Parameters.h"

// The decimals of a continuous value's text, the panel's readouts included.
constexpr int kValueTextDecimals = 2;

struct SwitchWord {
    int32_t parameter;
    int32_t position;  // 0 to steps
    const char* word;
};

inline constexpr SwitchWord kSwitchWords[] = {
    { kBypass, 0, "Off" },        { kBypass, 1, "On" },
    { kWaveform, 0, "Triangle" }, { kWaveform, 1, "Rising saw" }, { kWaveform, 2, "Falling saw" },
    { kMode, 0, "Manual" },       { kMode, 1, "LFO" },
    { kRange, 0, "x1" },          { kRange, 1, "x10" },
};
static_assert(std::size(kSwitchWords) == 9);

// The word of a switch at a position; null for a continuous parameter or a
// position it does not have.
const char* switchWord(int32_t parameter, int32_t position);

// The switch position a normalized value stands for (halves away from zero).
int32_t switchPosition(int32_t parameter, double value);

// "800.00" for Centre at 0.5 (the unit apart), "Rising saw" for Waveform
// at 0.5.
void formatValueText(int32_t parameter, double value, char* buffer, size_t bufferSize);

// The same with the unit after a continuous value, as the panel's readouts
// show it: "800.00 Hz"; a switch's word alone.
void formatValueWithUnit(int32_t parameter, double value, char* buffer, size_t bufferSize);

// A number as the VST2 plug-in reads parameter texts: what strtod reads from
// the start of the text, anything after it ignored; false for no number or
// one that is not finite.
bool readPlainNumber(const char* text, double& number);

// A value text read back into a normalized value on the parameter's steps: a
// switch's word in any letter case, or a plain number as readPlainNumber
// reads it (so "800.00 Hz" and "800" both read as 800 Hz). False, with
// `value` untouched, for a text that is neither.
bool readValueText(int32_t parameter, const char* text, double& value);
