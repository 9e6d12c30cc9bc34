#pragma once
// Test input made on the spot, so a render needs no file: white noise or a
// sawtooth chord, stereo, at any sample rate. The same arguments always give
// the same samples.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/WavFile.h"

enum class TestSignalKind { noise, saw };

// Names as the command line spells them: "noise", "saw".
bool testSignalFromName(const std::string& name, TestSignalKind& kind);

// Float samples, two channels of `frames` frames.
WavAudio makeTestSignal(TestSignalKind kind, uint32_t sampleRate, size_t frames);
