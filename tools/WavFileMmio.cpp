#include "tools/WavFile.h"

#ifndef NOMINMAX
#define NOMINMAX  // MSVC's <windows.h> would otherwise make min and max macros
#endif
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

double decodeSample(const uint8_t* p, SampleFormat format)
{
    switch (format) {
    case SampleFormat::pcm16: return static_cast<int16_t>(readU16(p)) / 32768.0;
    case SampleFormat::pcm24: {
        // The three bytes go to the top of a 32-bit word so the sign comes
        // along; the exact division by 256 brings them back down.
        const uint32_t raw = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                             (static_cast<uint32_t>(p[2]) << 16);
        return (static_cast<int32_t>(raw << 8) / 256) / 8388608.0;
    }
    case SampleFormat::float32: {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    }
    return 0.0;
}

void encodeSample(double v, SampleFormat format, uint8_t* p)
{
    switch (format) {
    case SampleFormat::pcm16: writeU16(p, static_cast<uint32_t>(toInteger(v, 32768.0))); return;
    case SampleFormat::pcm24: {
        const uint32_t word = static_cast<uint32_t>(toInteger(v, 8388608.0));
        p[0] = static_cast<uint8_t>(word);
        p[1] = static_cast<uint8_t>(word >> 8);
        p[2] = static_cast<uint8_t>(word >> 16);
        return;
    }
    case SampleFormat::float32: {
        const float f = toFloatSample(v);
        std::memcpy(p, &f, sizeof f);
        return;
    }
    }
}

const char* openFailureReason(UINT code)
{
    switch (code) {
    case MMIOERR_FILENOTFOUND: return "file not found";
    case MMIOERR_PATHNOTFOUND: return "folder not found";
    case MMIOERR_ACCESSDENIED: return "access denied";
    case MMIOERR_SHARINGVIOLATION: return "the file is in use";
    case MMIOERR_TOOMANYOPENFILES: return "too many open files";
    case MMIOERR_OUTOFMEMORY: return "out of memory";
    default: return "cannot open the file";
    }
}

// The name goes to the DOS I/O procedure directly: without it mmioOpen would
// read a '+' in the name as the mark of a compound file.
HMMIO openRiffFile(const std::string& path, DWORD mode, std::string& reason)
{
    std::string name = path;
    MMIOINFO info{};
    info.fccIOProc = FOURCC_DOS;
    HMMIO file = mmioOpenA(name.data(), &info, mode | MMIO_ALLOCBUF);
    if (!file) reason = openFailureReason(info.wErrorRet);
    return file;
}

bool fail(std::string& error, const std::string& path, const std::string& reason)
{
    error = path + ": " + reason;
    return false;
}

}  // namespace

bool readWavFile(const std::string& path, WavAudio& audio, std::string& error)
{
    std::string reason;
    HMMIO file = openRiffFile(path, MMIO_READ, reason);
    if (!file) return fail(error, path, reason);

    const LONG fileBytes = mmioSeek(file, 0, SEEK_END);
    mmioSeek(file, 0, SEEK_SET);

    auto closeAndFail = [&](const std::string& why) {
        mmioClose(file, 0);
        return fail(error, path, why);
    };

    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR)
        return closeAndFail("not a RIFF WAVE file");

    MMCKINFO fmt{};
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(file, &fmt, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
        return closeAndFail("no fmt chunk");
    uint8_t fmtBytes[kExtensibleFmtBytes] = {};
    const LONG fmtWanted = static_cast<LONG>(std::min<size_t>(fmt.cksize, sizeof fmtBytes));
    if (mmioRead(file, reinterpret_cast<HPSTR>(fmtBytes), fmtWanted) != fmtWanted)
        return closeAndFail("fmt chunk is truncated");
    FmtFields fields;
    SampleFormat format{};
    if (!parseFmt(fmtBytes, static_cast<size_t>(fmtWanted), fields, format, reason)) return closeAndFail(reason);

    // The data chunk usually follows fmt; when a writer put it first, look again
    // from the start of the form.
    mmioAscend(file, &fmt, 0);
    MMCKINFO data{};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(file, &data, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
        mmioSeek(file, static_cast<LONG>(riff.dwDataOffset + 4), SEEK_SET);
        if (mmioDescend(file, &data, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) return closeAndFail("no data chunk");
    }
    if (fileBytes < 0 || static_cast<uint64_t>(data.dwDataOffset) + data.cksize > static_cast<uint64_t>(fileBytes))
        return closeAndFail("data chunk is truncated (it promises " + std::to_string(data.cksize) + " bytes)");
    const size_t frames = data.cksize / fields.blockAlign;
    if (frames == 0) return closeAndFail("no audio frames");

    std::vector<uint8_t> bytes(frames * fields.blockAlign);
    const LONG wanted = static_cast<LONG>(bytes.size());
    const LONG got = mmioRead(file, reinterpret_cast<HPSTR>(bytes.data()), wanted);
    mmioClose(file, 0);
    if (got != wanted) return fail(error, path, "read error in the data chunk");

    WavAudio result;
    result.sampleRate = fields.sampleRate;
    result.format = format;
    result.channels.assign(fields.channelCount, std::vector<double>(frames));
    const size_t sampleBytes = bytesPerSample(format);
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < fields.channelCount; ++c)
            result.channels[c][i] = decodeSample(&bytes[i * fields.blockAlign + c * sampleBytes], format);
    audio = std::move(result);
    return true;
}

bool writeWavFile(const std::string& path, const WavAudio& audio, std::string& error)
{
    if (const char* reason = unwritableReason(audio)) return fail(error, path, reason);
    const size_t channelCount = audio.channels.size();
    const size_t frames = audio.frameCount();
    const FormatLayout& layout = layoutOf(audio.format);
    const size_t sampleBytes = layout.bitsPerSample / 8;
    const size_t blockAlign = channelCount * sampleBytes;

    std::string reason;
    HMMIO file = openRiffFile(path, MMIO_CREATE | MMIO_WRITE, reason);
    if (!file) return fail(error, path, reason);

    bool ok = true;
    auto writeChunk = [&](FOURCC id, const uint8_t* bytes, size_t size) {
        MMCKINFO chunk{};
        chunk.ckid = id;
        ok = ok && mmioCreateChunk(file, &chunk, 0) == MMSYSERR_NOERROR;
        ok = ok && mmioWrite(file, reinterpret_cast<const char*>(bytes), static_cast<LONG>(size)) == static_cast<LONG>(size);
        ok = ok && mmioAscend(file, &chunk, 0) == MMSYSERR_NOERROR;
    };

    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ok = mmioCreateChunk(file, &riff, MMIO_CREATERIFF) == MMSYSERR_NOERROR;

    const bool isFloat = layout.formatTag != kWaveFormatPcm;
    uint8_t fmtBytes[kExtendedFmtBytes];
    const size_t fmtSize = makeFmt(audio.format, channelCount, audio.sampleRate, fmtBytes);
    writeChunk(mmioFOURCC('f', 'm', 't', ' '), fmtBytes, fmtSize);
    if (isFloat) {
        // Non-PCM formats carry their length in frames in a fact chunk.
        uint8_t factBytes[4];
        writeU32(factBytes, static_cast<uint32_t>(frames));
        writeChunk(mmioFOURCC('f', 'a', 'c', 't'), factBytes, sizeof factBytes);
    }

    MMCKINFO data{};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ok = ok && mmioCreateChunk(file, &data, 0) == MMSYSERR_NOERROR;
    constexpr size_t kFramesPerWrite = 4096;
    std::vector<uint8_t> bytes(kFramesPerWrite * blockAlign);
    for (size_t start = 0; ok && start < frames; start += kFramesPerWrite) {
        const size_t count = std::min(kFramesPerWrite, frames - start);
        for (size_t i = 0; i < count; ++i)
            for (size_t c = 0; c < channelCount; ++c)
                encodeSample(audio.channels[c][start + i], audio.format, &bytes[i * blockAlign + c * sampleBytes]);
        const LONG size = static_cast<LONG>(count * blockAlign);
        ok = mmioWrite(file, reinterpret_cast<const char*>(bytes.data()), size) == size;
    }
    ok = ok && mmioAscend(file, &data, 0) == MMSYSERR_NOERROR;
    ok = ok && mmioAscend(file, &riff, 0) == MMSYSERR_NOERROR;
    ok = mmioClose(file, 0) == MMSYSERR_NOERROR && ok;
    if (!ok) {
        DeleteFileA(path.c_str());
        return fail(error, path, "write failed");
    }
    return true;
}
