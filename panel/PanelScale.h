#pragma once
// The panel shown at a display scale: 1 draws it at its 900 x 560 pixels,
// 2 at twice that in each direction. The painter and the widgets keep working
// in panel pixels; the canvas maps them to the device pixels of the scale.

#include <cstdint>

constexpr double kMinimumPanelScale = 1.0;
constexpr double kMaximumPanelScale = 3.0;

// The scale the painter draws at for a requested one: within 1 to 3, and 1
// for a request that is not a number.
double panelScaleWithinLimits(double scale);

// The panel's size in device pixels at a scale, rounded to whole pixels.
int32_t scaledPanelWidth(double scale);
int32_t scaledPanelHeight(double scale);
