#include "panel/PanelLayout.h"

#include <cmath>
#include <cstdio>

#include "plugin/ParameterText.h"
#include "plugin/Parameters.h"
#include "plugin/Programs.h"

namespace {

// A switch's label: its normalized value spread over the labels and rounded
// halves away from zero. The store only holds values in [0, 1]; clamping
// anyway keeps a stray value from reading past the table.
template <size_t N>
const char* switchLabel(const char* const (&labels)[N], double value)
{
    const double index = std::round(clampUnit(value) * static_cast<double>(N - 1));
    return labels[static_cast<size_t>(index)];
}

}  // namespace

int32_t findLitPreset(const double* values)
{
    int32_t lit = -1;
    for (int32_t p = 0; p < kProgramCount; ++p) {
        bool matches = true;
        for (int32_t i = 0; i < kParameterCount; ++i) {
            if (!(std::fabs(values[i] - kFactoryPrograms[p][i]) <= 1e-5)) matches = false;
        }
        if (matches) lit = p;
    }
    return lit;
}

bool isProcessing(const double* values)
{
    return values[kBypass] < 0.5;
}

const char* controlModeLabel(const double* values)
{
    return switchLabel(kControlModeLabels, values[kMode]);
}

const char* waveformLabel(const double* values)
{
    return switchLabel(kWaveformLabels, values[kWaveform]);
}

const char* rateRangeLabel(const double* values)
{
    return kRateRangeLabels[values[kRange] >= 0.5 ? 1 : 0];
}

PanelSwitches panelSwitches(const double* values)
{
    return { findLitPreset(values), controlModeLabel(values), waveformLabel(values), rateRangeLabel(values),
             isProcessing(values) };
}

void formatReadout(int32_t column, double value, char* buffer, size_t bufferSize)
{
    formatValueWithUnit(column, value, buffer, bufferSize);
}

double meterAngleDegrees(double displayPosition)
{
    return 124.0 * clampUnit(displayPosition) - 62.0;
}
