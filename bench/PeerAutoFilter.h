#pragma once
// The peer the voice is measured against: the AutoFilter of Debian's `caps`
// LADSPA collection (mono, single precision), loaded through its LADSPA
// descriptor. Native only.

#include <ladspa.h>

#include <cstdint>

struct PeerAutoFilter {
    void* library = nullptr;
    const LADSPA_Descriptor* descriptor = nullptr;
    LADSPA_Handle handle = nullptr;
    LADSPA_Data controls[16] = {};
    unsigned long centrePort = 0;  // its "f (Hz)" control

    bool load(const char* path, unsigned long sampleRate);
    void unload();
    void setCentreHz(float hz);
    void run(const float* input, float* output, int32_t frames);
};
