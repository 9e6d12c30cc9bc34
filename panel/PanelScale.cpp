#include "panel/PanelScale.h"

#include <cmath>

#include "panel/PanelTexture.h"

double panelScaleWithinLimits(double scale)
{
    if (!(scale >= kMinimumPanelScale)) return kMinimumPanelScale;  // also NaN
    return scale < kMaximumPanelScale ? scale : kMaximumPanelScale;
}

int32_t scaledPanelWidth(double scale)
{
    return static_cast<int32_t>(std::lround(kPanelWidth * scale));
}

int32_t scaledPanelHeight(double scale)
{
    return static_cast<int32_t>(std::lround(kPanelHeight * scale));
}
