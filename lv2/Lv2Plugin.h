#pragma once
// One LV2 instance: the VST2 plug-in's own instance, driven through its
// header as the VST2 host would drive it, and the ports that feed it. A UI
// that the host gives this record (instance access) reads and writes the
// panel's look and zoom on the instance, and reads the meter's position and
// hasRun; all of those are atomics.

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
    // The UI hears the panel's look and zoom at the next run: after it
    // asked, or after a restore changed the look.
    std::atomic<bool> tellPanel{ true };
    // Set by the first run that processes a frame: until then the instance's
    // displayPosition says nothing, and a UI that reads the instance shows
    // the meter where Centre puts the filter.
    std::atomic<bool> hasRun{ false };

    PluginInstance& instance() { return instanceOf(effect); }
};

// The state interface: the appearance and the current program.
const void* lv2StateInterface();
