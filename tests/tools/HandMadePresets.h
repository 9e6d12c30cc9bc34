#pragma once
// Program and bank files spelt out byte by byte from the published layout,
// as another host writes them, without the tool's own reader or writer; and
// damaged copies of them, each with the reason the tool must give for it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// The sizes spelt out below hold for a chunk of this size, the plug-in's.
constexpr size_t kHandMadeChunkBytes = 108;

// The normalized values of handMadeParameterProgram, in parameter order.
inline const std::vector<float> kHandMadeValues = { 0.25f, 0.75f, 0.5f, 1.0f, 0.125f, 0.5f,
                                                    0.75f, 0.0f,  0.5f, 0.0f, 1.0f };

// A 28-byte name field; what follows the terminator is zero here.
inline Bytes nameField(const std::string& name)
{
    Bytes field(28, 0);
    std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(name.size(), 27)), field.begin());
    return field;
}

// An 'FxCk' program of eleven values named "My Sound". Its name field holds
// leftovers of the writer's buffer after the terminator, as some hosts leave.
inline Bytes handMadeParameterProgram()
{
    return {
        'C', 'c', 'n', 'K', 0x00, 0x00, 0x00, 0x5C,  // 92 bytes follow
        'F', 'x', 'C', 'k', 0x00, 0x00, 0x00, 0x01,  // version 1
        'T', 'M', 'K', '2', 0x00, 0x00, 0x27, 0x10,  // fxID, fxVersion 10000
        0x00, 0x00, 0x00, 0x0B,                      // 11 parameters
        'M', 'y', ' ', 'S', 'o', 'u', 'n', 'd', 0x00, 'o', 'l', 'd', ' ', 'n',
        'a', 'm', 'e', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x3E, 0x80, 0x00, 0x00,  // 0.25
        0x3F, 0x40, 0x00, 0x00,  // 0.75
        0x3F, 0x00, 0x00, 0x00,  // 0.5
        0x3F, 0x80, 0x00, 0x00,  // 1
        0x3E, 0x00, 0x00, 0x00,  // 0.125
        0x3F, 0x00, 0x00, 0x00,  // 0.5
        0x3F, 0x40, 0x00, 0x00,  // 0.75
        0x00, 0x00, 0x00, 0x00,  // 0
        0x3F, 0x00, 0x00, 0x00,  // 0.5
        0x00, 0x00, 0x00, 0x00,  // 0
        0x3F, 0x80, 0x00, 0x00,  // 1
    };
}

// An 'FPCh' program holding `chunk` (kHandMadeChunkBytes long).
inline Bytes handMadeChunkProgram(const Bytes& chunk, const std::string& name)
{
    Bytes file = {
        'C', 'c', 'n', 'K', 0x00, 0x00, 0x00, 0xA0,  // 160 bytes follow
        'F', 'P', 'C', 'h', 0x00, 0x00, 0x00, 0x01,  // version 1
        'T', 'M', 'K', '2', 0x00, 0x00, 0x27, 0x10,  // fxID, fxVersion 10000
        0x00, 0x00, 0x00, 0x0B,                      // 11 parameters
    };
    const Bytes name28 = nameField(name);
    file.insert(file.end(), name28.begin(), name28.end());
    file.insert(file.end(), { 0x00, 0x00, 0x00, 0x6C });  // a chunk of 108 bytes
    file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
}

// An 'FBCh' bank of version 2 holding `chunk` (kHandMadeChunkBytes long).
inline Bytes handMadeChunkBank(const Bytes& chunk, unsigned char currentProgram)
{
    Bytes file = {
        'C', 'c', 'n', 'K', 0x00, 0x00, 0x01, 0x04,  // 260 bytes follow
        'F', 'B', 'C', 'h', 0x00, 0x00, 0x00, 0x02,  // version 2
        'T', 'M', 'K', '2', 0x00, 0x00, 0x27, 0x10,  // fxID, fxVersion 10000
        0x00, 0x00, 0x00, 0x05,                      // 5 programs
        0x00, 0x00, 0x00, currentProgram,            // the first of 128 reserved bytes
    };
    const Bytes reservedRest(124, 0);
    file.insert(file.end(), reservedRest.begin(), reservedRest.end());
    file.insert(file.end(), { 0x00, 0x00, 0x00, 0x6C });  // a chunk of 108 bytes
    file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
}

struct DamagedPreset {
    const char* name;
    Bytes bytes;
    std::string reason;  // as the tool gives it after the file's name
};

// The damaged copies, made from files that hold `chunk`.
inline std::vector<DamagedPreset> damagedPresets(const Bytes& chunk)
{
    const Bytes program = handMadeChunkProgram(chunk, "Rise");  // 168 bytes
    const Bytes bank = handMadeChunkBank(chunk, 3);              // 268 bytes
    const Bytes values = handMadeParameterProgram();             // 100 bytes

    auto withWord = [](Bytes file, size_t at, Bytes word) {
        std::copy(word.begin(), word.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
        return file;
    };
    auto cut = [](Bytes file, size_t size) {
        file.resize(size);
        return file;
    };
    // byteSize made to agree with the file's new size, so the damage shows further in.
    auto consistent = [&](Bytes file) {
        const size_t byteSize = file.size() - 8;
        return withWord(file, 4, { 0x00, 0x00, static_cast<unsigned char>(byteSize >> 8),
                                   static_cast<unsigned char>(byteSize) });
    };
    auto appended = [](Bytes file) {
        file.push_back(0x00);
        return file;
    };
    // Ten values, the last one gone, and the count and byteSize to match.
    const Bytes tenValues = consistent(withWord(cut(values, 96), 24, { 0x00, 0x00, 0x00, 0x0A }));

    return {
        { "empty", {}, "not a program or bank file (it does not start with 'CcnK')" },
        { "RIFF at the start", withWord(program, 0, { 'R', 'I', 'F', 'F' }),
          "not a program or bank file (it does not start with 'CcnK')" },
        { "cut inside byteSize", cut(program, 6), "truncated inside its header" },
        { "cut inside the header", cut(program, 20), "truncated, its header says 160 bytes follow, the file has 12" },
        { "cut inside the chunk", cut(program, 100), "truncated, its header says 160 bytes follow, the file has 92" },
        { "last byte gone", cut(program, 167), "truncated, its header says 160 bytes follow, the file has 159" },
        { "a byte appended", appended(program), "its header says 160 bytes follow, the file has 161" },
        { "byteSize negative", withWord(program, 4, { 0xFF, 0xFF, 0xFF, 0xFF }),
          "its header says -1 bytes follow, the file has 160" },
        { "cut inside the header, byteSize agreeing", consistent(cut(program, 20)), "truncated inside its header" },
        { "cut inside the program header, byteSize agreeing", consistent(cut(program, 40)),
          "truncated inside its program header" },
        { "cut inside the chunk size, byteSize agreeing", consistent(cut(program, 58)),
          "truncated inside its chunk size" },
        { "cut inside the chunk, byteSize agreeing", consistent(cut(program, 130)),
          "declares a chunk of 108 bytes, 70 follow" },
        { "cut inside the bank header, byteSize agreeing", consistent(cut(bank, 100)),
          "truncated inside its bank header" },
        { "cut inside the values, byteSize agreeing", consistent(cut(values, 76)),
          "declares 11 parameter values, the file has room for 5" },
        { "a byte appended, byteSize agreeing", consistent(appended(program)), "stray bytes after its content (1)" },
        { "unknown kind", withWord(program, 8, { 'F', 'x', 'C', 'h' }),
          "unknown kind 'FxCh' (this host reads FxCk, FPCh and FBCh)" },
        { "bank of parameter programs", withWord(bank, 8, { 'F', 'x', 'B', 'k' }),
          "a bank of parameter programs ('FxBk'); this host reads banks of chunks ('FBCh')" },
        { "another plug-in's program", withWord(program, 16, { 'A', 'B', 'C', 'D' }),
          "is for plug-in 'ABCD', not 'TMK2'" },
        { "another plug-in's bank, its ID not text", withWord(bank, 16, { 0x00, 0x00, 0x00, 0x01 }),
          "is for plug-in 0x00000001, not 'TMK2'" },
        { "chunk size 2^31 - 1", withWord(program, 56, { 0x7F, 0xFF, 0xFF, 0xFF }),
          "declares a chunk of 2147483647 bytes, 108 follow" },
        { "chunk size -1", withWord(program, 56, { 0xFF, 0xFF, 0xFF, 0xFF }), "declares a chunk of -1 bytes, 108 follow" },
        { "bank chunk one byte past the end", withWord(bank, 156, { 0x00, 0x00, 0x00, 0x6D }),
          "declares a chunk of 109 bytes, 108 follow" },
        { "chunk size 0", withWord(program, 56, { 0x00, 0x00, 0x00, 0x00 }), "holds an empty chunk" },
        // 2^30 values of four bytes each: 2^32 bytes, which is 0 in 32-bit arithmetic.
        { "2^30 parameter values", withWord(values, 24, { 0x40, 0x00, 0x00, 0x00 }),
          "declares 1073741824 parameter values, the file has room for 11" },
        { "-1 parameter values", withWord(values, 24, { 0xFF, 0xFF, 0xFF, 0xFF }),
          "declares -1 parameter values, the file has room for 11" },
        { "ten parameter values", tenValues, "holds 10 parameter values, the plug-in has 11" },
        { "a value of 2", withWord(values, 68, { 0x40, 0x00, 0x00, 0x00 }),
          "parameter value 3 is 2, not a normalized value from 0 to 1" },
        { "a value of -0.5", withWord(values, 56, { 0xBF, 0x00, 0x00, 0x00 }),
          "parameter value 0 is -0.5, not a normalized value from 0 to 1" },
        { "a NaN value", withWord(values, 96, { 0x7F, 0xC0, 0x00, 0x00 }),
          "parameter value 10 is nan, not a normalized value from 0 to 1" },
    };
}
