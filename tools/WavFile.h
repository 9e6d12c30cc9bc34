#pragma once
// WAV files: 16- and 24-bit integer PCM and 32-bit float, any channel
// count, the same chunks read and written on every platform. Windows goes
// through its own RIFF functions (winmm mmio*, WavFileMmio.cpp), Linux through
// libsndfile (WavFileSndfile.cpp). Samples are held as doubles in [-1, 1],
// one vector per channel.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/WavFormat.h"

struct WavAudio {
    uint32_t sampleRate = 44100;
    SampleFormat format = SampleFormat::float32;
    std::vector<std::vector<double>> channels;

    size_t frameCount() const { return channels.empty() ? 0 : channels[0].size(); }
};

// On failure `error` is one line naming the file and the reason, and `audio`
// is left as it was.
bool readWavFile(const std::string& path, WavAudio& audio, std::string& error);

// Integer formats clip at full scale and write NaN as silence. On failure the
// partly written file is removed.
bool writeWavFile(const std::string& path, const WavAudio& audio, std::string& error);

// Why audio cannot go into a WAV file, checked before a writer opens one; null
// when it can.
const char* unwritableReason(const WavAudio& audio);
