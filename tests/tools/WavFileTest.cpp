// The tool's WAV files, through winmm's RIFF functions on Windows and
// libsndfile on Linux: each format written and read back, headers as other
// programs expect them, layouts other writers produce, and a one-line reason
// for every file it cannot read.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "tools/WavFile.h"

namespace {

using Bytes = std::vector<uint8_t>;

void putU16(Bytes& bytes, uint32_t v)
{
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
}

void putU32(Bytes& bytes, uint32_t v)
{
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t getU32(const Bytes& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

struct Chunk {
    const char* id;
    Bytes body;
};

// A RIFF file put together by hand, so the reader meets layouts our own
// writer never makes.
Bytes riffFile(const char* formType, const std::vector<Chunk>& chunks)
{
    Bytes body(formType, formType + 4);
    for (const Chunk& chunk : chunks) {
        body.insert(body.end(), chunk.id, chunk.id + 4);
        putU32(body, static_cast<uint32_t>(chunk.body.size()));
        body.insert(body.end(), chunk.body.begin(), chunk.body.end());
        if (chunk.body.size() % 2) body.push_back(0);
    }
    Bytes file = { 'R', 'I', 'F', 'F' };
    putU32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

Bytes fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    Bytes fmt;
    putU16(fmt, tag);
    putU16(fmt, channels);
    putU32(fmt, rate);
    putU32(fmt, rate * channels * bits / 8);
    putU16(fmt, channels * bits / 8);
    putU16(fmt, bits);
    return fmt;
}

Bytes extensibleFmtBody(uint16_t subFormatTag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    Bytes fmt = fmtBody(0xFFFE, channels, rate, bits);
    putU16(fmt, 22);    // cbSize
    putU16(fmt, bits);  // valid bits
    putU32(fmt, 3);     // channel mask: front left and right
    putU16(fmt, subFormatTag);
    const uint8_t guidTail[14] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };
    fmt.insert(fmt.end(), guidTail, guidTail + 14);
    return fmt;
}

void writeBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The reader and writer name files back as given; paths take the platform's
// own separator.
const std::string kPathSeparator(1, static_cast<char>(std::filesystem::path::preferred_separator));

std::string testFile(const std::string& name)
{
    std::error_code ignored;
    std::filesystem::create_directory("wav-file-test", ignored);
    return "wav-file-test" + kPathSeparator + name;
}

}  // namespace

TEST(WavFile, EachFormatRoundTripsWithinItsResolution)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double samples[] = { 0.0, 0.5, -0.25, -1.0, 1e-9, 0.123456789, 1.0, 1.5, -1.5, nan };
    struct Case { SampleFormat format; double fullScale; };  // fullScale 0: float
    const Case cases[] = { { SampleFormat::pcm16, 32768.0 }, { SampleFormat::pcm24, 8388608.0 }, { SampleFormat::float32, 0.0 } };
    for (const Case& c : cases) {
        for (size_t channelCount : { 1u, 3u }) {
            SCOPED_TRACE(testing::Message() << sampleFormatName(c.format) << ", " << channelCount << " channels");
            WavAudio written;
            written.sampleRate = 22050;
            written.format = c.format;
            for (size_t ch = 0; ch < channelCount; ++ch) {
                written.channels.emplace_back(std::begin(samples), std::end(samples));
                written.channels.back().push_back(0.01 * static_cast<double>(ch));  // odd frame count
            }
            const std::string path = testFile("round-trip.wav");
            std::string error;
            ASSERT_TRUE(writeWavFile(path, written, error)) << error;
            WavAudio read;
            ASSERT_TRUE(readWavFile(path, read, error)) << error;
            EXPECT_EQ(read.sampleRate, 22050u);
            EXPECT_EQ(read.format, c.format);
            ASSERT_EQ(read.channels.size(), channelCount);
            for (size_t ch = 0; ch < channelCount; ++ch) {
                ASSERT_EQ(read.channels[ch].size(), written.channels[ch].size());
                for (size_t i = 0; i < written.channels[ch].size(); ++i) {
                    const double in = written.channels[ch][i];
                    const double out = read.channels[ch][i];
                    SCOPED_TRACE(testing::Message() << "sample " << in);
                    if (c.fullScale == 0.0) {
                        if (std::isnan(in))
                            EXPECT_TRUE(std::isnan(out));
                        else
                            EXPECT_EQ(out, static_cast<float>(in));
                    } else if (std::isnan(in)) {
                        EXPECT_EQ(out, 0.0);
                    } else {
                        // Clipped to full scale, whose top is one step short of 1.
                        const double expected = std::max(-1.0, std::min(in, (c.fullScale - 1.0) / c.fullScale));
                        EXPECT_NEAR(out, expected, 0.5 / c.fullScale);
                    }
                }
            }
        }
    }
}

TEST(WavFile, WritesTheHeadersOtherProgramsExpect)
{
    struct Case { SampleFormat format; uint32_t fmtBytes; uint16_t tag; uint16_t bits; bool fact; };
    const Case cases[] = {
        { SampleFormat::pcm16, 16, 1, 16, false },
        { SampleFormat::pcm24, 16, 1, 24, false },
        { SampleFormat::float32, 18, 3, 32, true },  // non-PCM: cbSize and a fact chunk
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sampleFormatName(c.format));
        WavAudio audio;
        audio.sampleRate = 48000;
        audio.format = c.format;
        audio.channels.assign(2, std::vector<double>(101, 0.25));
        const std::string path = testFile("headers.wav");
        std::string error;
        ASSERT_TRUE(writeWavFile(path, audio, error)) << error;
        const Bytes file = readBytes(path);
        ASSERT_GE(file.size(), 44u);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
        EXPECT_EQ(getU32(file, 4), file.size() - 8);
        EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(getU32(file, 16), c.fmtBytes);
        EXPECT_EQ(file[20] | (file[21] << 8), c.tag);
        EXPECT_EQ(file[22], 2);
        EXPECT_EQ(getU32(file, 24), 48000u);
        EXPECT_EQ(file[34], c.bits);
        size_t at = 20 + c.fmtBytes;
        if (c.fact) {
            EXPECT_EQ(std::string(file.begin() + at, file.begin() + at + 4), "fact");
            EXPECT_EQ(getU32(file, at + 8), 101u);
            at += 12;
        }
        EXPECT_EQ(std::string(file.begin() + at, file.begin() + at + 4), "data");
        const uint32_t dataBytes = 101u * 2u * c.bits / 8u;
        EXPECT_EQ(getU32(file, at + 4), dataBytes);
        EXPECT_EQ(file.size(), at + 8 + dataBytes + dataBytes % 2);
    }
}

TEST(WavFile, ReadsLayoutsOtherWritersMake)
{
    Bytes pcm24;  // one stereo frame: +half scale, -1
    for (uint8_t b : { 0x00, 0x00, 0x40, 0x00, 0x00, 0x80 }) pcm24.push_back(b);
    Bytes floats(8);
    const float pair[2] = { 0.75f, -0.5f };
    std::memcpy(floats.data(), pair, sizeof pair);
    struct Case { const char* name; Bytes file; SampleFormat format; double left, right; };
    const Case cases[] = {
        { "extensible 24-bit", riffFile("WAVE", { { "fmt ", extensibleFmtBody(1, 2, 96000, 24) }, { "data", pcm24 } }),
          SampleFormat::pcm24, 0.5, -1.0 },
        { "extensible float", riffFile("WAVE", { { "fmt ", extensibleFmtBody(3, 2, 96000, 32) }, { "data", floats } }),
          SampleFormat::float32, 0.75, -0.5 },
        { "data before fmt, other chunks between",
          riffFile("WAVE", { { "LIST", Bytes(5, 'x') }, { "data", pcm24 }, { "junk", Bytes(3, 0) },
                             { "fmt ", fmtBody(1, 2, 96000, 24) } }),
          SampleFormat::pcm24, 0.5, -1.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = testFile("layout.wav");
        writeBytes(path, c.file);
        WavAudio audio;
        std::string error;
        ASSERT_TRUE(readWavFile(path, audio, error)) << error;
        EXPECT_EQ(audio.sampleRate, 96000u);
        EXPECT_EQ(audio.format, c.format);
        ASSERT_EQ(audio.channels.size(), 2u);
        ASSERT_EQ(audio.frameCount(), 1u);
        EXPECT_EQ(audio.channels[0][0], c.left);
        EXPECT_EQ(audio.channels[1][0], c.right);
    }
}

TEST(WavFile, NamesTheFileAndTheReasonWhenItCannotRead)
{
    const Bytes pcm16Frame = { 0x00, 0x10, 0x00, 0xF0 };
    Bytes truncated = riffFile("WAVE", { { "fmt ", fmtBody(1, 2, 44100, 16) }, { "data", Bytes(400, 0) } });
    truncated.resize(truncated.size() - 100);
    struct Case { const char* name; Bytes file; const char* reason; };
    const Case cases[] = {
        { "text", Bytes(40, 'a'), "not a RIFF WAVE file" },
        { "other RIFF form", riffFile("AVI ", { { "fmt ", fmtBody(1, 2, 44100, 16) } }), "not a RIFF WAVE file" },
        { "8-bit", riffFile("WAVE", { { "fmt ", fmtBody(1, 1, 8000, 8) }, { "data", pcm16Frame } }),
          "unsupported sample format (format tag 1, 8 bits)" },
        { "ADPCM", riffFile("WAVE", { { "fmt ", fmtBody(2, 2, 44100, 4) }, { "data", pcm16Frame } }),
          "unsupported sample format (format tag 2, 4 bits)" },
        { "64-bit float", riffFile("WAVE", { { "fmt ", fmtBody(3, 2, 44100, 64) }, { "data", Bytes(16, 0) } }),
          "unsupported sample format (format tag 3, 64 bits)" },
        { "no fmt", riffFile("WAVE", { { "data", pcm16Frame } }), "no fmt chunk" },
        { "short fmt", riffFile("WAVE", { { "fmt ", Bytes(10, 1) }, { "data", pcm16Frame } }), "fmt chunk too short" },
        { "no data", riffFile("WAVE", { { "fmt ", fmtBody(1, 2, 44100, 16) } }), "no data chunk" },
        { "empty data", riffFile("WAVE", { { "fmt ", fmtBody(1, 2, 44100, 16) }, { "data", {} } }), "no audio frames" },
        { "truncated data", truncated, "data chunk is truncated" },
        { "no channels", riffFile("WAVE", { { "fmt ", fmtBody(1, 0, 44100, 16) }, { "data", pcm16Frame } }),
          "unsupported channel count 0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = testFile("unreadable.wav");
        writeBytes(path, c.file);
        WavAudio audio;
        audio.sampleRate = 12345;
        std::string error;
        EXPECT_FALSE(readWavFile(path, audio, error));
        EXPECT_EQ(error.rfind(path + ": " + c.reason, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(audio.sampleRate, 12345u);  // untouched
    }

    WavAudio audio;
    std::string error;
    EXPECT_FALSE(readWavFile(testFile("no-such-file.wav"), audio, error));
    EXPECT_EQ(error, testFile("no-such-file.wav") + ": file not found");
}

TEST(WavFile, FailedWriteLeavesNoFileBehind)
{
    WavAudio audio;
    audio.channels.assign(2, std::vector<double>(10, 0.0));
    std::string error;
    const std::string path = testFile("no-such-folder" + kPathSeparator + "out.wav");
    EXPECT_FALSE(writeWavFile(path, audio, error));
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    std::error_code ignored;
    EXPECT_FALSE(std::filesystem::exists(path, ignored));
}
