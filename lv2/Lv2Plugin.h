#pragma once
// One LV2 instance: the VST2 plug-in's own instance, driven through its
// header as the VST2 host would drive it, and the ports that feed it.

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>

#include <atomic>

#include "lv2/Lv2Ports.h"
#include "lv2/Lv2Uris.h"
#include "plugin/PluginInstance.h"

struct Lv2Plugin {
    AEffect* effect = nullptr;  // owning: closed with effClose
    const float* audioInputs[2] = {};
    float* audioOutputs[2] = {};
    const float* controls[kParameterCount] = {};
    float* position = nullptr;
    const LV2_Atom_Sequence* control = nullptr;
    LV2_Atom_Sequence* notify = nullptr;

    // The last port value each parameter was computed from, so an unchanged
    // port costs a comparison and not a logarithm.
    float lastControl[kParameterCount] = {};
    bool controlRead[kParameterCount] = {};

    LV2_URID_Map* map = nullptr;  // null: no atom messages and no saved state
    Lv2Uris uris;
    LV2_Atom_Forge forge{};
    // The UI hears the appearance at the next run: after it asked, or after
    // a restore changed it.
    std::atomic<bool> tellAppearance{ true };

    PluginInstance& instance() { return instanceOf(effect); }
};

// The state interface: the appearance and the current program.
const void* lv2StateInterface();
