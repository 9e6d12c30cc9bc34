#include "tools/PresetFile.h"

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <utility>

#include "plugin/VstAbi.h"

namespace {

constexpr int32_t kFileMagic = fourCharCode('C', 'c', 'n', 'K');
constexpr int32_t kParameterBankMagic = fourCharCode('F', 'x', 'B', 'k');
constexpr size_t kWordBytes = 4;
constexpr size_t kByteSizeOffset = 4;
constexpr size_t kHeaderWordsAfterByteSize = 4;  // fxMagic, version, fxID, fxVersion

struct KindMagic {
    PresetKind kind;
    int32_t magic;
};

constexpr KindMagic kKindMagics[] = {
    { PresetKind::parameterProgram, fourCharCode('F', 'x', 'C', 'k') },
    { PresetKind::chunkProgram, fourCharCode('F', 'P', 'C', 'h') },
    { PresetKind::chunkBank, fourCharCode('F', 'B', 'C', 'h') },
};

int32_t magicOf(PresetKind kind)
{
    for (const KindMagic& entry : kKindMagics)
        if (entry.kind == kind) return entry.magic;
    return 0;
}

void writeWordAt(std::vector<unsigned char>& bytes, size_t at, int32_t word)
{
    for (size_t i = 0; i < kWordBytes; ++i)
        bytes[at + i] = static_cast<unsigned char>(static_cast<uint32_t>(word) >> (24 - 8 * i));
}

void appendWord(std::vector<unsigned char>& bytes, int32_t word)
{
    bytes.resize(bytes.size() + kWordBytes);
    writeWordAt(bytes, bytes.size() - kWordBytes, word);
}

// Reads front to back; the caller checks what is left before each read.
struct WordReader {
    const std::vector<unsigned char>& bytes;
    size_t at = 0;

    size_t left() const { return bytes.size() - at; }
    int32_t word()
    {
        uint32_t word = 0;
        for (size_t i = 0; i < kWordBytes; ++i) word = (word << 8) | bytes[at++];
        return static_cast<int32_t>(word);
    }
    // A zero-terminated text in a field of `fieldBytes`: what follows the
    // terminator is whatever the writer's buffer held.
    std::string text(size_t fieldBytes)
    {
        const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(at);
        at += fieldBytes;
        std::string field(first, first + static_cast<std::ptrdiff_t>(fieldBytes));
        return field.substr(0, field.find('\0'));
    }
};

bool truncatedInside(const char* part, std::string& reason)
{
    reason = std::string("truncated inside its ") + part;
    return false;
}

std::string numberText(float value)
{
    // Spelt out here: C runtimes disagree on how printf writes them.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0.0f ? "inf" : "-inf";
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

bool readParameterValues(WordReader& in, PresetFile& file, std::string& reason)
{
    const size_t room = in.left() / kWordBytes;
    if (file.numParams < 0 || static_cast<size_t>(file.numParams) > room) {
        reason = "declares " + std::to_string(file.numParams) + " parameter values, the file has room for " +
                 std::to_string(room);
        return false;
    }
    for (int32_t i = 0; i < file.numParams; ++i) {
        const float value = std::bit_cast<float>(in.word());
        // Written so that NaN fails too.
        if (!(value >= 0.0f && value <= 1.0f)) {
            reason = "parameter value " + std::to_string(i) + " is " + numberText(value) +
                     ", not a normalized value from 0 to 1";
            return false;
        }
        file.values.push_back(value);
    }
    return true;
}

bool readChunk(WordReader& in, PresetFile& file, std::string& reason)
{
    if (in.left() < kWordBytes) return truncatedInside("chunk size", reason);
    const int32_t chunkSize = in.word();
    if (chunkSize < 0 || static_cast<size_t>(chunkSize) > in.left()) {
        reason = "declares a chunk of " + std::to_string(chunkSize) + " bytes, " + std::to_string(in.left()) + " follow";
        return false;
    }
    if (chunkSize == 0) {
        reason = "holds an empty chunk";
        return false;
    }
    const auto first = in.bytes.begin() + static_cast<std::ptrdiff_t>(in.at);
    file.chunk.assign(first, first + chunkSize);
    in.at += static_cast<size_t>(chunkSize);
    return true;
}

}  // namespace

std::vector<unsigned char> serialisePresetFile(const PresetFile& file)
{
    const bool bank = file.kind == PresetKind::chunkBank;
    std::vector<unsigned char> bytes;
    appendWord(bytes, kFileMagic);
    appendWord(bytes, 0);  // byteSize, known at the end
    appendWord(bytes, magicOf(file.kind));
    appendWord(bytes, file.version);
    appendWord(bytes, file.pluginId);
    appendWord(bytes, file.pluginVersion);
    if (bank) {
        appendWord(bytes, file.numPrograms);
        const size_t reservedEnd = bytes.size() + kBankReservedBytes;
        if (file.version >= 2) appendWord(bytes, file.currentProgram);
        bytes.resize(reservedEnd, 0);
    } else {
        const bool values = file.kind == PresetKind::parameterProgram;
        appendWord(bytes, values ? static_cast<int32_t>(file.values.size()) : file.numParams);
        const std::string name = file.programName.substr(0, kPresetNameBytes - 1);
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.resize(bytes.size() + kPresetNameBytes - name.size(), 0);
    }
    if (file.kind == PresetKind::parameterProgram) {
        for (float value : file.values) appendWord(bytes, std::bit_cast<int32_t>(value));
    } else {
        appendWord(bytes, static_cast<int32_t>(file.chunk.size()));
        bytes.insert(bytes.end(), file.chunk.begin(), file.chunk.end());
    }
    writeWordAt(bytes, kByteSizeOffset, static_cast<int32_t>(bytes.size() - kByteSizeOffset - kWordBytes));
    return bytes;
}

bool parsePresetFile(const std::vector<unsigned char>& bytes, PresetFile& file, std::string& reason)
{
    WordReader in{ bytes };
    if (in.left() < kWordBytes || in.word() != kFileMagic) {
        reason = "not a program or bank file (it does not start with 'CcnK')";
        return false;
    }
    if (in.left() < kWordBytes) return truncatedInside("header", reason);
    const int32_t byteSize = in.word();
    if (byteSize < 0 || static_cast<size_t>(byteSize) != in.left()) {
        const bool shorter = byteSize > 0 && static_cast<size_t>(byteSize) > in.left();
        reason = std::string(shorter ? "truncated, its" : "its") + " header says " + std::to_string(byteSize) +
                 " bytes follow, the file has " + std::to_string(in.left());
        return false;
    }
    if (in.left() < kHeaderWordsAfterByteSize * kWordBytes) return truncatedInside("header", reason);

    PresetFile read;
    const int32_t magic = in.word();
    read.version = in.word();
    read.pluginId = in.word();
    read.pluginVersion = in.word();
    const KindMagic* kind = nullptr;
    for (const KindMagic& entry : kKindMagics)
        if (entry.magic == magic) kind = &entry;
    if (!kind) {
        reason = magic == kParameterBankMagic
                     ? "a bank of parameter programs ('FxBk'); this host reads banks of chunks ('FBCh')"
                     : "unknown kind " + fourCharCodeText(magic) + " (this host reads FxCk, FPCh and FBCh)";
        return false;
    }
    read.kind = kind->kind;

    if (read.kind == PresetKind::chunkBank) {
        if (in.left() < kWordBytes + kBankReservedBytes) return truncatedInside("bank header", reason);
        read.numPrograms = in.word();
        const size_t reservedEnd = in.at + kBankReservedBytes;
        if (read.version >= 2) read.currentProgram = in.word();
        in.at = reservedEnd;
    } else {
        if (in.left() < kWordBytes + kPresetNameBytes) return truncatedInside("program header", reason);
        read.numParams = in.word();
        read.programName = in.text(kPresetNameBytes);
    }
    const bool ok = read.kind == PresetKind::parameterProgram ? readParameterValues(in, read, reason)
                                                               : readChunk(in, read, reason);
    if (!ok) return false;
    if (in.left() != 0) {
        reason = "stray bytes after its content (" + std::to_string(in.left()) + ")";
        return false;
    }
    file = std::move(read);
    return true;
}

bool presetFitsPlugin(const PresetFile& file, int32_t uniqueId, int32_t numParams, std::string& reason)
{
    if (file.pluginId != uniqueId) {
        reason = "is for plug-in " + fourCharCodeText(file.pluginId) + ", not " + fourCharCodeText(uniqueId);
        return false;
    }
    if (file.kind == PresetKind::parameterProgram && file.values.size() != static_cast<size_t>(numParams)) {
        reason = "holds " + std::to_string(file.values.size()) + " parameter values, the plug-in has " +
                 std::to_string(numParams);
        return false;
    }
    return true;
}

std::string fourCharCodeText(int32_t code)
{
    std::string text = "'";
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<unsigned char>(static_cast<uint32_t>(code) >> shift);
        if (c < 0x20 || c > 0x7E) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08" PRIX32, static_cast<uint32_t>(code));
            return hex;
        }
        text += static_cast<char>(c);
    }
    return text + "'";
}
