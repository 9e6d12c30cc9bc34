#pragma once
// Everything on the panel above its background texture, in painting order,
// in three layers:
// - the base layer: what the appearance alone decides (plates, texts, dial
//   scales, knob bodies, fader tracks, readout windows, the meter's dial,
//   the footer, the appearance selector);
// - the switch layer: what the lit preset, the three selectors and Bypass
//   decide (the preset row, the selector plates, the bypass rocker and lamp);
// - the value layer: what the continuous values and the filter position
//   decide (knob pointers, fader handles, readout texts, the meter needle).
// Drawing the layers one after another gives the same pixels as drawing them
// together in painting order, because nothing in a lower layer that comes
// later in that order overlaps anything in a higher layer that comes earlier.
// Where that would happen once, a fader handle's shadow near value 0 reaching
// into the readout window below it, the value layer draws those rows of the
// window again, just as the window draws them.
// At a display scale other than 1 the knob bodies and the fader handles are
// drawn once and stamped in every column (panel/WidgetStamp.h).

#include <cstdint>

#include "panel/Canvas.h"

enum PanelLayers : uint32_t {
    kBaseLayer = 1,
    kSwitchLayer = 2,
    kValueLayer = 4,
    kAllLayers = kBaseLayer | kSwitchLayer | kValueLayer,
};

// appearance 0 to 2; values the 11 normalized parameters in index order
// (not read for the base layer alone); displayPosition the filter's place on
// the Centre scale, 0 to 1.
void drawPanel(Canvas& canvas, int32_t appearance, const double* values, double displayPosition, uint32_t layers);
