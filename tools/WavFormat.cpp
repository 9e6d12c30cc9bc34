/*
 * Translates between the bytes of a WAV fmt chunk and the supported sample formats, and converts
 * double samples to the values those formats store. One constant table drives both directions:
 * parseFmt searches it by format tag and bit depth, while makeFmt and the size and name helpers
 * look rows up by enum value. Failures come back as false or as a non-null message, and no state
 * is kept between calls.
 */
#include "tools/WavFormat.h"

#include "tools/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// An extensible format's sub-format GUID is the plain format tag followed by
// these fixed 14 bytes.
constexpr uint8_t kSubFormatGuidTail[14] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

// Keep each tag and bit depth pair unique: parseFmt keeps the last matching row, while lookups by
// enum or name take the first.
constexpr FormatLayout kFormatLayouts[] = {
    // format                 name     formatTag              bitsPerSample
    { SampleFormat::pcm16,   "pcm16", kWaveFormatPcm,        16 },
    { SampleFormat::pcm24,   "pcm24", kWaveFormatPcm,        24 },
    { SampleFormat::float32, "float", kWaveFormatIeeeFloat,  32 },
};

}  // namespace

const FormatLayout& layoutOf(SampleFormat format)
{
    for (const FormatLayout& layout : kFormatLayouts)
        if (layout.format == format) return layout;
    // A value with no row in the table is treated as pcm16.
    return kFormatLayouts[0];
}

size_t bytesPerSample(SampleFormat format)
{
    return layoutOf(format).bitsPerSample / 8;
}

const char* sampleFormatName(SampleFormat format)
{
    return layoutOf(format).name;
}

// The match is exact and case-sensitive; `format` is left untouched when it fails.
bool sampleFormatFromName(const std::string& name, SampleFormat& format)
{
    for (const FormatLayout& layout : kFormatLayouts) {
        if (name == layout.name) {
            format = layout.format;
            return true;
        }
    }
    return false;
}

uint16_t readU16(const uint8_t* p)
{
    // Bytes 0x44 0xAC give 0xAC44, or 44100.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t readU32(const uint8_t* p)
{
    // Widening before the shift keeps a top byte of 0x80 or more out of a signed int's sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Only the low 16 bits of `v` are stored.
void writeU16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void writeU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool parseFmt(const uint8_t* bytes, size_t size, FmtFields& fields, SampleFormat& format, std::string& reason)
{
    if (size < kPlainFmtBytes) {
        reason = "fmt chunk too short";
        return false;
    }
    fields.formatTag = readU16(bytes);
    fields.channelCount = readU16(bytes + 2);
    fields.sampleRate = readU32(bytes + 4);
    fields.blockAlign = readU16(bytes + 12);
    fields.bitsPerSample = readU16(bytes + 14);

    uint16_t tag = fields.formatTag;
    if (tag == kWaveFormatExtensible) {
        // The size test must come first, as the comparison reads up to byte 39.
        if (size < kExtensibleFmtBytes || std::memcmp(bytes + 26, kSubFormatGuidTail, sizeof kSubFormatGuidTail) != 0) {
            reason = "unsupported extensible sub-format";
            return false;
        }
        // Only the local tag is replaced; fields.formatTag still reports the extensible tag.
        tag = readU16(bytes + 24);
    }
    const FormatLayout* match = nullptr;
    for (const FormatLayout& layout : kFormatLayouts)
        if (layout.formatTag == tag && layout.bitsPerSample == fields.bitsPerSample) match = &layout;
    if (!match) {
        reason = "unsupported sample format (format tag " + std::to_string(tag) + ", " +
                 std::to_string(fields.bitsPerSample) + " bits); 16- and 24-bit PCM and 32-bit float are supported";
        return false;
    }
    if (fields.channelCount == 0 || fields.channelCount > kMaxChannels) {
        reason = "unsupported channel count " + std::to_string(fields.channelCount);
        return false;
    }
    if (fields.sampleRate == 0) {
        reason = "sample rate is 0";
        return false;
    }
    // Samples must be tightly packed: stereo pcm24 needs 2 * 3 = 6, so 24-bit samples padded to
    // four bytes (8) are refused.
    if (fields.blockAlign != fields.channelCount * (match->bitsPerSample / 8)) {
        reason = "block alignment " + std::to_string(fields.blockAlign) + " does not match the sample format";
        return false;
    }
    format = match->format;
    return true;
}

size_t makeFmt(SampleFormat format, size_t channelCount, uint32_t sampleRate, uint8_t (&bytes)[kExtendedFmtBytes])
{
    const FormatLayout& layout = layoutOf(format);
    const size_t blockAlign = channelCount * (layout.bitsPerSample / 8);
    // Zeroing also sets cbSize, the last two bytes, to 0 for float.
    std::fill(std::begin(bytes), std::end(bytes), uint8_t(0));
    writeU16(bytes, layout.formatTag);
    writeU16(bytes + 2, static_cast<uint32_t>(channelCount));
    writeU32(bytes + 4, sampleRate);
    writeU32(bytes + 8, static_cast<uint32_t>(sampleRate * blockAlign));
    writeU16(bytes + 12, static_cast<uint32_t>(blockAlign));
    writeU16(bytes + 14, layout.bitsPerSample);
    return layout.formatTag == kWaveFormatPcm ? kPlainFmtBytes : kExtendedFmtBytes;
}

// Full scale is +-2^(bits-1); the positive end stops one step short.
int32_t toInteger(double v, double fullScale)
{
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(v)) return 0;
    // With fullScale 32768, -1.0 gives -32768, while 1.0 scales to 32768 and is then cut to 32767.
    const double scaled = std::round(std::clamp(v, -1.0, 1.0) * fullScale);
    return static_cast<int32_t>(std::min(scaled, fullScale - 1.0));
}

float toFloatSample(double v)
{
    // A finite double beyond float's range has no float to become; it
    // saturates instead.
    constexpr double kLargestFloat = std::numeric_limits<float>::max();
    // Infinities and NaN pass through unchanged.
    return static_cast<float>(std::isfinite(v) ? std::clamp(v, -kLargestFloat, kLargestFloat) : v);
}

// Returns nullptr when the audio can be written. The channel count is checked before it is used as
// a divisor, and dividing the limit avoids overflowing a product: stereo pcm16 allows 4294966016 /
// 4 = 1073741504 frames.
const char* unwritableReason(const WavAudio& audio)
{
    const size_t channelCount = audio.channels.size();
    const size_t frames = audio.frameCount();
    if (channelCount == 0 || channelCount > kMaxChannels) return "nothing to write";
    for (const std::vector<double>& channel : audio.channels)
        if (channel.size() != frames) return "channels differ in length";
    // RIFF sizes are 32-bit; keep well clear of the limit with the headers.
    if (frames > (0xFFFFFF00u - 1024u) / (channelCount * bytesPerSample(audio.format))) return "too long for a WAV file";
    return nullptr;
}
