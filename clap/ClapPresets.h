#pragma once
// The factory that lists the factory programs as presets for hosts.

#include "clap/ClapAbi.h"

// Fixed forever, as the plug-in's id is.
inline constexpr char kClapPresetProviderId[] = "com.tamarok84dsp.tamarok84.factory-programs";

const clap_preset_discovery_factory_t* clapPresetDiscoveryFactory();
