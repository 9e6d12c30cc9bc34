#pragma once
// What a host hands the VST3 plug-in in place of the VST2 plug-in's state,
// when it opens a project saved with the VST2 plug-in: the VST2 bank file
// layout around the chunk ('CcnK' ... 'FBCh' ... the chunk), optionally
// after a 'VstW' header in which the host noted whether it had bypassed the
// plug-in. Every word is big-endian.

#include <cstddef>
#include <cstdint>

struct Vst2ProjectState {
    const unsigned char* chunk = nullptr;  // inside the bytes read
    size_t chunkBytes = 0;
    bool bypassed = false;  // the 'VstW' header said the host had bypassed the plug-in
};

// Checks the layout and that it is the plug-in with `uniqueId`; the chunk
// itself is left to the plug-in's own reader. False, with `state` untouched,
// for anything else.
bool readVst2ProjectState(const unsigned char* bytes, size_t size, int32_t uniqueId, Vst2ProjectState& state);
