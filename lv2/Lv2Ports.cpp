#include "lv2/Lv2Ports.h"

double normalizedFromPortValue(int32_t parameter, float portValue)
{
    const double x = static_cast<double>(portValue);
    // LV2's toggle: on above zero, off at zero or below. NaN, which the VST2
    // plug-in reads as "not bypassed", keeps the plug-in processing here too.
    if (parameter == kBypass) return x <= 0.0 ? 1.0 : 0.0;
    return sanitizeParameter(parameter, normalizedFromPlain(parameter, x));
}

float portValueFromNormalized(int32_t parameter, double normalized)
{
    const double v = sanitizeParameter(parameter, normalized);
    if (parameter == kBypass) return v >= 0.5 ? 0.0f : 1.0f;
    return static_cast<float>(plainFromNormalized(parameter, v));
}
