#pragma once
// The program (.fxp) and bank (.fxb) files VST 2 hosts exchange: one record
// for what a file holds, read from and written to bytes. Every word in these
// files is big-endian, whatever the machine that wrote them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class PresetKind {
    parameterProgram,  // 'FxCk': one program as normalized parameter values
    chunkProgram,      // 'FPCh': one program as the plug-in's opaque chunk
    chunkBank,         // 'FBCh': every program as the plug-in's opaque chunk
};

constexpr size_t kPresetNameBytes = 28;     // prgName, zero-terminated
constexpr size_t kBankReservedBytes = 128;  // after numPrograms; version 2 keeps currentProgram in the first 4

struct PresetFile {
    PresetKind kind = PresetKind::chunkProgram;
    int32_t version = 1;          // of the layout: 1, or 2 for a bank that keeps its current program
    int32_t pluginId = 0;         // fxID, the plug-in's unique ID
    int32_t pluginVersion = 0;    // fxVersion
    int32_t numParams = 0;        // programs; an FxCk program writes values.size() instead
    std::string programName;      // programs; at most 27 characters are written
    std::vector<float> values;    // FxCk: normalized, in parameter order
    int32_t numPrograms = 0;      // banks
    int32_t currentProgram = 0;   // banks of version 2
    std::vector<unsigned char> chunk;  // FPCh, FBCh
};

std::vector<unsigned char> serialisePresetFile(const PresetFile& file);

// Reads a whole file. False, with `reason` one line that names no file, when
// the bytes are not one complete and consistent program or bank of a kind
// this host reads; `file` is left as it was then.
bool parsePresetFile(const std::vector<unsigned char>& bytes, PresetFile& file, std::string& reason);

// Whether a file read by parsePresetFile is for the plug-in with this unique
// ID and parameter count; `reason` names both IDs when it is not.
bool presetFitsPlugin(const PresetFile& file, int32_t uniqueId, int32_t numParams, std::string& reason);

// 'TMK2' for a code of four printable characters, otherwise 0x0000002A.
std::string fourCharCodeText(int32_t code);
