#pragma once
// The LV2 face of the plug-in: its URIs and ports, and how a control port's
// value becomes the normalized value the VST2 plug-in stores. The plug-in,
// its UI and the generator of the bundle's Turtle files all read them here.

#include <cstdint>

#include "plugin/Parameters.h"

// Hosts keep these in their projects: they never change.
#define TAMAROK_LV2_URI "urn:tamarok84:filter"
#define TAMAROK_LV2_UI_URI TAMAROK_LV2_URI "#ui"
// What the plug-in keeps in its saved state besides its ports; the
// appearance is also a key of the panel's messages.
#define TAMAROK_LV2_APPEARANCE_URI TAMAROK_LV2_URI "#appearance"
#define TAMAROK_LV2_PROGRAM_URI TAMAROK_LV2_URI "#program"
// The panel's messages between the UI and the plug-in (Lv2PanelMessage.h):
// their two types and the zoom's key.
#define TAMAROK_LV2_PANEL_URI TAMAROK_LV2_URI "#Panel"
#define TAMAROK_LV2_PANEL_REQUEST_URI TAMAROK_LV2_URI "#PanelRequest"
#define TAMAROK_LV2_ZOOM_URI TAMAROK_LV2_URI "#zoom"

enum Lv2Port : uint32_t {
    kPortInputLeft,
    kPortInputRight,
    kPortOutputLeft,
    kPortOutputRight,
    kPortFirstControl,  // the eleven parameters in their order
    kPortPosition = kPortFirstControl + kParameterCount,  // the filter's position, 0 to 1, for the meter
    kPortControl,  // atom messages from the UI
    kPortNotify,   // atom messages to the UI
    kPortCount
};

inline constexpr const char* kControlPortSymbols[] = {
    "rate", "centre", "depth", "blend", "resonance", "input", "output", "enabled", "waveform", "mode", "range",
};
static_assert(sizeof kControlPortSymbols / sizeof kControlPortSymbols[0] == kParameterCount);

constexpr uint32_t controlPortOf(int32_t parameter)
{
    return kPortFirstControl + static_cast<uint32_t>(parameter);
}

// The port behind Bypass is the host's "enabled" switch, the opposite of the
// parameter: above 0 processes, 0 or below bypasses; it is written as 1 or 0.
double normalizedFromPortValue(int32_t parameter, float portValue);
float portValueFromNormalized(int32_t parameter, double normalized);
