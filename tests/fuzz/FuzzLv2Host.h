#pragma once
// The host's side of the LV2 targets: a URID map whose numbers a table fixes,
// so that seeds can spell them, and the plug-in made through its descriptor
// with that map, as a host makes it.

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "lv2/Lv2Plugin.h"

// URID n names row n - 1; any other URI gets the next number free.
inline constexpr const char* kFuzzUris[] = {
    LV2_ATOM__Int,       LV2_ATOM__Double,        LV2_ATOM__Object,           LV2_ATOM__Sequence,
    TAMAROK_LV2_PANEL_URI, TAMAROK_LV2_PANEL_REQUEST_URI, TAMAROK_LV2_APPEARANCE_URI, TAMAROK_LV2_ZOOM_URI,
    TAMAROK_LV2_PROGRAM_URI, LV2_ATOM__Long,      LV2_ATOM__Float,            LV2_ATOM__Bool,
    LV2_ATOM__URID,
};

inline LV2_URID mapFuzzUri(LV2_URID_Map_Handle handle, const char* uri)
{
    auto& others = *static_cast<std::deque<std::string>*>(handle);
    LV2_URID urid = 1;
    for (const char* known : kFuzzUris) {
        if (std::strcmp(known, uri) == 0) return urid;
        ++urid;
    }
    for (const std::string& other : others) {
        if (other == uri) return urid;
        ++urid;
    }
    others.emplace_back(uri);
    return urid;
}

struct FuzzLv2Host {
    std::deque<std::string> otherUris;
    LV2_URID_Map map{ &otherUris, mapFuzzUri };
    LV2_Feature mapFeature{ LV2_URID__map, &map };
    const LV2_Feature* features[2] = { &mapFeature, nullptr };

    LV2_URID urid(const char* uri) { return map.map(map.handle, uri); }
};

// One instance at 48 kHz, cleaned up as a host does.
struct FuzzLv2Instance {
    const LV2_Descriptor* descriptor = lv2_descriptor(0);
    LV2_Handle handle = nullptr;

    explicit FuzzLv2Instance(FuzzLv2Host& host)
    {
        if (descriptor == nullptr) std::abort();
        handle = descriptor->instantiate(descriptor, 48000.0, "", host.features);
        if (handle == nullptr) std::abort();
    }
    FuzzLv2Instance(const FuzzLv2Instance&) = delete;
    FuzzLv2Instance& operator=(const FuzzLv2Instance&) = delete;
    ~FuzzLv2Instance() { descriptor->cleanup(handle); }

    // The VST2 instance inside, whose saved state the targets compare.
    AEffect* effect() const { return static_cast<Lv2Plugin*>(handle)->effect; }
};
