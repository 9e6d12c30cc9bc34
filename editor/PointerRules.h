#pragma once
// The arithmetic of the pointer: how far a drag or a wheel turn moves a knob,
// where a selector or the bypass switch goes next, and how the window system
// packs pointer positions and wheel deltas. No window is needed for any of it.

#include <cstdint>

constexpr double kDragStepPerPixel = 0.006;
// In the SILVER appearance the knobs are faders whose handle travels 86 pixels
// over the whole range, so the handle follows the pointer exactly.
constexpr double kFaderDragStepPerPixel = 1.0 / 86.0;
constexpr double kFineDragStepPerPixel = 0.0005;  // with Shift held, in every appearance
constexpr int32_t kFaderAppearance = 2;

constexpr double kWheelStepPerNotch = 0.025;
constexpr double kWheelDeltaPerNotch = 120.0;

// Change per pixel of vertical movement for the appearance the drag step sees.
double dragStepPerPixel(int32_t appearance, bool fine);

// A knob's value after the pointer moved from lastY to y: upward raises it.
// Clamped to [0, 1]; knobs are continuous, so nothing is quantised away.
double draggedValue(double oldValue, int32_t lastY, int32_t y, double stepPerPixel);

// The wheel's target, before the single edit clamps it. The delta is scaled in
// real arithmetic: high-resolution wheels send deltas below one notch of 120,
// and each of them must still move the knob its share.
double wheeledValue(double currentValue, int32_t wheelDelta);

// The next position of a switch with steps + 1 positions, wrapping to the
// first after the last: 0, 1, 0 for two positions; 0, 0.5, 1, 0 for three.
double nextSelectorValue(double currentValue, int32_t steps);

// Bypass flips between off (below 0.5) and on.
double toggledBypassValue(double currentValue);

// The window system packs a point into the low and high 16 bits of a message
// argument, each a signed number: a captured pointer left of or above the
// window arrives as negative coordinates.
struct PackedPoint {
    int32_t x;
    int32_t y;
};
PackedPoint unpackPoint(intptr_t packed);

// The wheel delta sits, signed, in the high 16 bits of the low 32.
int32_t unpackWheelDelta(uintptr_t packed);
