#pragma once
// What a WAV file's bytes mean, the same on every platform: the three sample
// formats we read and write, the fmt chunk that names them, and the rules for
// turning our double samples into each format's words.

#include <cstddef>
#include <cstdint>
#include <string>

enum class SampleFormat { pcm16, pcm24, float32 };

constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatIeeeFloat = 3;
constexpr uint16_t kWaveFormatExtensible = 0xFFFE;
constexpr size_t kPlainFmtBytes = 16;
constexpr size_t kExtendedFmtBytes = 18;     // with cbSize, required for non-PCM formats
constexpr size_t kExtensibleFmtBytes = 40;   // WAVEFORMATEXTENSIBLE
constexpr size_t kMaxChannels = 64;

struct FormatLayout {
    SampleFormat format;
    const char* name;
    uint16_t formatTag;
    uint16_t bitsPerSample;
};

const FormatLayout& layoutOf(SampleFormat format);
size_t bytesPerSample(SampleFormat format);

// Names as the command line spells them: "pcm16", "pcm24", "float".
const char* sampleFormatName(SampleFormat format);
bool sampleFormatFromName(const std::string& name, SampleFormat& format);

// Little-endian words as RIFF stores them.
uint16_t readU16(const uint8_t* p);
uint32_t readU32(const uint8_t* p);
void writeU16(uint8_t* p, uint32_t v);
void writeU32(uint8_t* p, uint32_t v);

struct FmtFields {
    uint16_t formatTag = 0;
    uint16_t channelCount = 0;
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// Reads the fmt chunk's fields and matches them to one of the formats we
// handle; `reason` says why when none fits.
bool parseFmt(const uint8_t* bytes, size_t size, FmtFields& fields, SampleFormat& format, std::string& reason);

// The fmt chunk we write: 16 bytes for PCM, 18 with cbSize for float.
// Returns its length.
size_t makeFmt(SampleFormat format, size_t channelCount, uint32_t sampleRate, uint8_t (&bytes)[kExtendedFmtBytes]);

// The integer an integer format stores for `v`, with full scale 2^(bits-1):
// clipped at full scale, and NaN stored as silence.
int32_t toInteger(double v, double fullScale);
// The float a float file stores for `v`: what float cannot hold saturates.
float toFloatSample(double v);
