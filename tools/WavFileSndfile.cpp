// WAV files on Linux. The chunks are laid out and found here, exactly as the
// Windows build writes and finds them; libsndfile converts the samples of the
// data chunk, which it sees as a headerless file of its own. Its WAV layer
// does not do for the container: it writes a float fmt chunk without cbSize
// (other readers warn) followed by a PAD chunk, refuses a data chunk that
// comes before fmt, and plays a truncated data chunk as far as it goes.

#include "tools/WavFile.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace {

constexpr size_t kChunkHeaderBytes = 8;  // id, then the body's length
constexpr size_t kFramesPerBlock = 4096;

// A run of bytes inside an open file, which libsndfile reads or writes as if
// it were the whole file.
struct FileRegion {
    int descriptor = -1;
    sf_count_t start = 0;  // where the region begins in the file
    sf_count_t length = 0;
    sf_count_t position = 0;
};

sf_count_t regionLength(void* user)
{
    return static_cast<FileRegion*>(user)->length;
}

sf_count_t regionSeek(sf_count_t offset, int whence, void* user)
{
    FileRegion& region = *static_cast<FileRegion*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? region.position : region.length;
    if (base + offset < 0) return -1;
    region.position = base + offset;
    return region.position;
}

sf_count_t regionRead(void* bytes, sf_count_t count, void* user)
{
    FileRegion& region = *static_cast<FileRegion*>(user);
    const sf_count_t wanted = std::clamp<sf_count_t>(region.length - region.position, 0, count);
    const ssize_t got = pread(region.descriptor, bytes, static_cast<size_t>(wanted), region.start + region.position);
    if (got <= 0) return 0;
    region.position += got;
    return got;
}

sf_count_t regionWrite(const void* bytes, sf_count_t count, void* user)
{
    FileRegion& region = *static_cast<FileRegion*>(user);
    const ssize_t written =
        pwrite(region.descriptor, bytes, static_cast<size_t>(count), region.start + region.position);
    if (written <= 0) return 0;
    region.position += written;
    region.length = std::max(region.length, region.position);
    return written;
}

sf_count_t regionTell(void* user)
{
    return static_cast<FileRegion*>(user)->position;
}

SF_VIRTUAL_IO regionIo = { regionLength, regionSeek, regionRead, regionWrite, regionTell };

struct SndfileSubtype {
    SampleFormat format;
    int subtype;
};

constexpr SndfileSubtype kSndfileSubtypes[] = {
    { SampleFormat::pcm16, SF_FORMAT_PCM_16 },
    { SampleFormat::pcm24, SF_FORMAT_PCM_24 },
    { SampleFormat::float32, SF_FORMAT_FLOAT },
};

// libsndfile on the samples of one data chunk: little-endian words of
// `format`, interleaved, nothing else.
SNDFILE* openSamples(FileRegion& region, int mode, SampleFormat format, size_t channelCount, uint32_t sampleRate)
{
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = static_cast<int>(channelCount);
    for (const SndfileSubtype& entry : kSndfileSubtypes)
        if (entry.format == format) info.format = SF_FORMAT_RAW | SF_ENDIAN_LITTLE | entry.subtype;
    return sf_open_virtual(&regionIo, mode, &info, &region);
}

bool folderExists(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return true;
    struct stat status{};
    return stat(slash == 0 ? "/" : path.substr(0, slash).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The same words the Windows build finds for the same mishaps.
std::string openFailureReason(int code, const std::string& path)
{
    switch (code) {
    case ENOENT: return folderExists(path) ? "file not found" : "folder not found";
    case ENOTDIR: return "folder not found";
    case EACCES:
    case EPERM:
    case EROFS: return "access denied";
    case ETXTBSY: return "the file is in use";
    case EMFILE:
    case ENFILE: return "too many open files";
    case ENOMEM: return "out of memory";
    default: return "cannot open the file";
    }
}

bool fail(std::string& error, const std::string& path, const std::string& reason)
{
    error = path + ": " + reason;
    return false;
}

bool readAt(int descriptor, uint64_t offset, void* bytes, size_t size)
{
    return pread(descriptor, bytes, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

struct Chunk {
    uint64_t bodyOffset = 0;
    uint32_t size = 0;
};

// The first chunk called `id` from `from` on, chunk by chunk as RIFF chains
// them (bodies padded to even lengths), up to the form's end.
bool findChunk(int descriptor, uint64_t from, uint64_t formEnd, const char (&id)[5], Chunk& chunk)
{
    uint8_t header[kChunkHeaderBytes];
    for (uint64_t at = from; at < formEnd && readAt(descriptor, at, header, sizeof header);) {
        const uint32_t size = readU32(header + 4);
        if (std::memcmp(header, id, 4) == 0) {
            chunk = { at + kChunkHeaderBytes, size };
            return true;
        }
        at += kChunkHeaderBytes + size + (size & 1u);
    }
    return false;
}

// Where the samples are and what they are, with the reasons the Windows
// build gives for a file it cannot read.
struct DataLayout {
    FmtFields fields;
    SampleFormat format = SampleFormat::pcm16;
    uint64_t offset = 0;
    size_t frames = 0;
};

bool findData(int descriptor, uint64_t fileBytes, DataLayout& layout, std::string& reason)
{
    uint8_t riff[12];
    if (!readAt(descriptor, 0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        reason = "not a RIFF WAVE file";
        return false;
    }
    constexpr uint64_t kFormStart = sizeof riff;
    const uint64_t formEnd = kChunkHeaderBytes + uint64_t{ readU32(riff + 4) };

    Chunk fmt;
    if (!findChunk(descriptor, kFormStart, formEnd, "fmt ", fmt)) {
        reason = "no fmt chunk";
        return false;
    }
    uint8_t fmtBytes[kExtensibleFmtBytes] = {};
    const size_t fmtWanted = std::min<size_t>(fmt.size, sizeof fmtBytes);
    if (!readAt(descriptor, fmt.bodyOffset, fmtBytes, fmtWanted)) {
        reason = "fmt chunk is truncated";
        return false;
    }
    if (!parseFmt(fmtBytes, fmtWanted, layout.fields, layout.format, reason)) return false;

    // The data chunk usually follows fmt; when a writer put it first, look
    // again from the start of the form.
    Chunk data;
    const uint64_t afterFmt = fmt.bodyOffset + fmt.size + (fmt.size & 1u);
    if (!findChunk(descriptor, afterFmt, formEnd, "data", data) &&
        !findChunk(descriptor, kFormStart, formEnd, "data", data)) {
        reason = "no data chunk";
        return false;
    }
    if (data.bodyOffset + data.size > fileBytes) {
        reason = "data chunk is truncated (it promises " + std::to_string(data.size) + " bytes)";
        return false;
    }
    layout.offset = data.bodyOffset;
    layout.frames = data.size / layout.fields.blockAlign;
    if (layout.frames == 0) {
        reason = "no audio frames";
        return false;
    }
    return true;
}

// The samples of `layout` through libsndfile, which scales integers by
// 2^(bits-1) as the format defines.
bool readSamples(int descriptor, const DataLayout& layout, WavAudio& audio)
{
    const size_t channelCount = layout.fields.channelCount;
    FileRegion region;
    region.descriptor = descriptor;
    region.start = static_cast<sf_count_t>(layout.offset);
    region.length = static_cast<sf_count_t>(layout.frames * layout.fields.blockAlign);
    SNDFILE* samples = openSamples(region, SFM_READ, layout.format, channelCount, layout.fields.sampleRate);
    if (!samples) return false;

    audio.sampleRate = layout.fields.sampleRate;
    audio.format = layout.format;
    audio.channels.assign(channelCount, std::vector<double>(layout.frames));
    std::vector<double> block(kFramesPerBlock * channelCount);
    bool ok = true;
    for (size_t start = 0; ok && start < layout.frames; start += kFramesPerBlock) {
        const size_t count = std::min(kFramesPerBlock, layout.frames - start);
        ok = sf_readf_double(samples, block.data(), static_cast<sf_count_t>(count)) == static_cast<sf_count_t>(count);
        for (size_t i = 0; ok && i < count; ++i)
            for (size_t c = 0; c < channelCount; ++c) audio.channels[c][start + i] = block[i * channelCount + c];
    }
    return sf_close(samples) == 0 && ok;
}

// The words of one block, converted here so every platform rounds and clips
// alike, then stored by libsndfile.
bool writeBlock(SNDFILE* samples, const WavAudio& audio, size_t start, size_t count)
{
    const size_t channelCount = audio.channels.size();
    const auto sample = [&](size_t i, size_t c) { return audio.channels[c][start + i]; };
    const sf_count_t frames = static_cast<sf_count_t>(count);
    switch (audio.format) {
    case SampleFormat::pcm16: {
        std::vector<short> words(count * channelCount);
        for (size_t i = 0; i < count; ++i)
            for (size_t c = 0; c < channelCount; ++c)
                words[i * channelCount + c] = static_cast<short>(toInteger(sample(i, c), 32768.0));
        return sf_writef_short(samples, words.data(), frames) == frames;
    }
    case SampleFormat::pcm24: {
        // libsndfile stores the top three bytes of each int.
        std::vector<int> words(count * channelCount);
        for (size_t i = 0; i < count; ++i)
            for (size_t c = 0; c < channelCount; ++c)
                words[i * channelCount + c] =
                    static_cast<int>(static_cast<uint32_t>(toInteger(sample(i, c), 8388608.0)) << 8);
        return sf_writef_int(samples, words.data(), frames) == frames;
    }
    case SampleFormat::float32: {
        std::vector<float> words(count * channelCount);
        for (size_t i = 0; i < count; ++i)
            for (size_t c = 0; c < channelCount; ++c) words[i * channelCount + c] = toFloatSample(sample(i, c));
        return sf_writef_float(samples, words.data(), frames) == frames;
    }
    }
    return false;
}

void appendChunkHeader(std::vector<uint8_t>& bytes, const char (&id)[5], size_t size)
{
    bytes.insert(bytes.end(), id, id + 4);
    bytes.resize(bytes.size() + 4);
    writeU32(&bytes[bytes.size() - 4], static_cast<uint32_t>(size));
}

// Everything before the samples: RIFF, fmt, for float a fact chunk, and the
// data chunk's header. The sizes are known up front.
std::vector<uint8_t> fileHeader(const WavAudio& audio, size_t dataBytes)
{
    uint8_t fmtBytes[kExtendedFmtBytes];
    const size_t fmtSize = makeFmt(audio.format, audio.channels.size(), audio.sampleRate, fmtBytes);
    std::vector<uint8_t> bytes;
    appendChunkHeader(bytes, "RIFF", 0);
    bytes.insert(bytes.end(), { 'W', 'A', 'V', 'E' });
    appendChunkHeader(bytes, "fmt ", fmtSize);
    bytes.insert(bytes.end(), fmtBytes, fmtBytes + fmtSize);
    if (layoutOf(audio.format).formatTag != kWaveFormatPcm) {
        // Non-PCM formats carry their length in frames in a fact chunk.
        appendChunkHeader(bytes, "fact", 4);
        bytes.resize(bytes.size() + 4);
        writeU32(&bytes[bytes.size() - 4], static_cast<uint32_t>(audio.frameCount()));
    }
    appendChunkHeader(bytes, "data", dataBytes);
    const size_t riffBytes = bytes.size() - kChunkHeaderBytes + dataBytes + (dataBytes & 1u);
    writeU32(&bytes[4], static_cast<uint32_t>(riffBytes));
    return bytes;
}

}  // namespace

bool readWavFile(const std::string& path, WavAudio& audio, std::string& error)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return fail(error, path, openFailureReason(errno, path));
    struct stat status{};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return fail(error, path, "cannot open the file");
    }

    DataLayout layout;
    std::string reason;
    WavAudio result;
    const bool found = findData(descriptor, static_cast<uint64_t>(status.st_size), layout, reason);
    const bool read = found && readSamples(descriptor, layout, result);
    close(descriptor);
    if (!found) return fail(error, path, reason);
    if (!read) return fail(error, path, "read error in the data chunk");
    audio = std::move(result);
    return true;
}

bool writeWavFile(const std::string& path, const WavAudio& audio, std::string& error)
{
    if (const char* reason = unwritableReason(audio)) return fail(error, path, reason);
    const size_t channelCount = audio.channels.size();
    const size_t frames = audio.frameCount();
    const size_t blockAlign = channelCount * bytesPerSample(audio.format);

    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) return fail(error, path, openFailureReason(errno, path));

    const size_t dataBytes = frames * blockAlign;
    const std::vector<uint8_t> header = fileHeader(audio, dataBytes);
    bool ok = pwrite(descriptor, header.data(), header.size(), 0) == static_cast<ssize_t>(header.size());

    FileRegion region;
    region.descriptor = descriptor;
    region.start = static_cast<sf_count_t>(header.size());
    SNDFILE* samples = ok ? openSamples(region, SFM_WRITE, audio.format, channelCount, audio.sampleRate) : nullptr;
    ok = samples != nullptr;
    for (size_t start = 0; ok && start < frames; start += kFramesPerBlock)
        ok = writeBlock(samples, audio, start, std::min(kFramesPerBlock, frames - start));
    if (samples) ok = sf_close(samples) == 0 && ok;
    if (ok && dataBytes % 2 != 0) {
        const uint8_t pad = 0;
        ok = pwrite(descriptor, &pad, 1, static_cast<off_t>(header.size() + dataBytes)) == 1;
    }
    ok = close(descriptor) == 0 && ok;
    if (!ok) {
        unlink(path.c_str());
        return fail(error, path, "write failed");
    }
    return true;
}
