#pragma once
// WAV files read and written through the platform's RIFF functions (winmm
// mmio*): 16- and 24-bit integer PCM and 32-bit float, any channel count.
// Samples are held as doubles in [-1, 1], one vector per channel.

#include <cstdint>
#include <string>
#include <vector>

enum class SampleFormat { pcm16, pcm24, float32 };

struct WavAudio {
    uint32_t sampleRate = 44100;
    SampleFormat format = SampleFormat::float32;
    std::vector<std::vector<double>> channels;

    size_t frameCount() const { return channels.empty() ? 0 : channels[0].size(); }
};

// Names as the command line spells them: "pcm16", "pcm24", "float".
const char* sampleFormatName(SampleFormat format);
bool sampleFormatFromName(const std::string& name, SampleFormat& format);

// On failure `error` is one line naming the file and the reason, and `audio`
// is left as it was.
bool readWavFile(const std::string& path, WavAudio& audio, std::string& error);

// Integer formats clip at full scale and write NaN as silence. On failure the
// partly written file is removed.
bool writeWavFile(const std::string& path, const WavAudio& audio, std::string& error);
