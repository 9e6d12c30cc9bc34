#include "plugin/Parameters.h"

#include <cmath>
#include <cstdio>

#include "plugin/ParameterText.h"

double clampUnit(double x)
{
    if (!std::isfinite(x) || x < 0.0) return 0.0;
    if (x > 1.0) return 1.0;
    return x;
}

double quantizeToSteps(double v, int32_t steps)
{
    if (steps == 0) return v;
    return std::round(v * steps) / steps;
}

double sanitizeParameter(int32_t index, double value)
{
    return quantizeToSteps(clampUnit(value), kParameterInfo[index].steps);
}

double plainFromNormalized(int32_t index, double v)
{
    const ParameterInfo& info = kParameterInfo[index];
    switch (index) {
    case kRate: return 0.05 * std::pow(40.0, v);
    case kCentre: return 80.0 * std::pow(100.0, v);
    default: return (info.maximum - info.minimum) * v + info.minimum;
    }
}

double normalizedFromPlain(int32_t index, double x)
{
    const ParameterInfo& info = kParameterInfo[index];
    switch (index) {
    case kRate: return clampUnit(std::log(std::fmax(0.05, x) / 0.05) / kLn40);
    case kCentre: return clampUnit(std::log(std::fmax(80.0, x) / 80.0) / kLn100);
    default: return clampUnit((x - info.minimum) / (info.maximum - info.minimum));
    }
}

void formatParameterDisplay(int32_t index, double value, char* buffer, size_t bufferSize)
{
    if (index == kBypass) {
        std::snprintf(buffer, bufferSize, "%s", switchWord(kBypass, value > 0.5 ? 1 : 0));
        return;
    }
    std::snprintf(buffer, bufferSize, "%.1f", plainFromNormalized(index, clampUnit(value)));
}
