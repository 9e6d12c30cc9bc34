#pragma once
// The panel's look and zoom as the UI and the plug-in tell each other on
// their atom ports, where the host gives the UI no access to the instance.
// The message is an object of a type of our own, so hosts pass it on and
// read nothing into it: a Panel carries either setting or both, a
// PanelRequest asks the plug-in for a Panel with both.

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>

#include <cstdint>
#include <optional>

#include "lv2/Lv2Uris.h"

struct PanelSettings {
    std::optional<int32_t> appearance;
    std::optional<double> zoom;  // the user's zoom; 0: follow the display
};

bool isAppearance(int32_t appearance);
bool isZoomChoice(double zoom);

// The settings in a Panel object, each only when present and valid. Nothing
// past the object's own size is read, whatever its properties' sizes say.
PanelSettings readPanelMessage(const Lv2Uris& uris, const LV2_Atom_Object& object);

// Writes a Panel object with the settings present; false when the forge's
// buffer has no room for it.
bool forgePanelMessage(LV2_Atom_Forge& forge, const Lv2Uris& uris, const PanelSettings& settings);
bool forgePanelRequest(LV2_Atom_Forge& forge, const Lv2Uris& uris);
