#include "editor/PointerRules.h"

#include <cmath>

#include "plugin/Parameters.h"

double dragStepPerPixel(int32_t appearance, bool fine)
{
    if (fine) return kFineDragStepPerPixel;
    return appearance == kFaderAppearance ? kFaderDragStepPerPixel : kDragStepPerPixel;
}

double draggedValue(double oldValue, int32_t lastY, int32_t y, double stepPerPixel)
{
    return clampUnit(oldValue + (lastY - y) * stepPerPixel);
}

double wheeledValue(double currentValue, int32_t wheelDelta)
{
    return currentValue + wheelDelta / kWheelDeltaPerNotch * kWheelStepPerNotch;
}

double nextSelectorValue(double currentValue, int32_t steps)
{
    const int32_t positions = steps + 1;
    const auto k = static_cast<int32_t>(std::round(currentValue * steps));
    return static_cast<double>((k + 1) % positions) / steps;
}

double toggledBypassValue(double currentValue)
{
    return currentValue < 0.5 ? 1.0 : 0.0;
}

PackedPoint unpackPoint(intptr_t packed)
{
    const auto bits = static_cast<uint32_t>(packed);
    return { static_cast<int16_t>(bits & 0xFFFFu), static_cast<int16_t>(bits >> 16) };
}

int32_t unpackWheelDelta(uintptr_t packed)
{
    return static_cast<int16_t>(static_cast<uint32_t>(packed) >> 16);
}
