#include "tools/PluginPresets.h"

#include "tools/FileBytes.h"
#include "tools/PresetFile.h"

namespace {

constexpr int32_t kProgramFileVersion = 1;
constexpr int32_t kBankFileVersion = 2;  // the version that keeps the current program
// Far beyond any program or bank: a file this size is something else.
constexpr size_t kMaxPresetFileBytes = 64u << 20;

PresetFile fileForPlugin(const PluginHost& host, PresetKind kind, int32_t version)
{
    PresetFile file;
    file.kind = kind;
    file.version = version;
    file.pluginId = host.effect->uniqueID;
    file.pluginVersion = host.effect->version;
    return file;
}

bool takeChunk(const PluginHost& host, ChunkScope scope, PresetFile& file, std::string& error)
{
    if (host.saveState(file.chunk, scope)) return true;
    error = "the plug-in gives no state chunk to save";
    return false;
}

// Every check of ours before the first call that changes the plug-in.
bool checkPresetFile(const PluginHost& host, const PresetFile& file, std::string& reason)
{
    if (!presetFitsPlugin(file, host.effect->uniqueID, host.effect->numParams, reason)) return false;
    if (file.kind != PresetKind::parameterProgram && !(host.effect->flags & effFlagsProgramChunks)) {
        reason = "holds a chunk, and this plug-in does not take its state as one";
        return false;
    }
    return true;
}

}  // namespace

bool makeProgramFile(const PluginHost& host, std::vector<unsigned char>& bytes, std::string& error)
{
    PresetFile file = fileForPlugin(host, PresetKind::chunkProgram, kProgramFileVersion);
    file.numParams = host.effect->numParams;
    file.programName = host.currentProgramName();
    if (!takeChunk(host, ChunkScope::program, file, error)) return false;
    bytes = serialisePresetFile(file);
    return true;
}

bool makeBankFile(const PluginHost& host, std::vector<unsigned char>& bytes, std::string& error)
{
    PresetFile file = fileForPlugin(host, PresetKind::chunkBank, kBankFileVersion);
    file.numPrograms = host.effect->numPrograms;
    file.currentProgram = static_cast<int32_t>(host.dispatch(effGetProgram));
    if (!takeChunk(host, ChunkScope::bank, file, error)) return false;
    bytes = serialisePresetFile(file);
    return true;
}

bool loadPresetFile(const PluginHost& host, const std::string& path, std::string& error)
{
    std::vector<unsigned char> bytes;
    if (!readFileBytes(path, kMaxPresetFileBytes, bytes, error)) return false;
    PresetFile file;
    std::string reason;
    if (!parsePresetFile(bytes, file, reason) || !checkPresetFile(host, file, reason)) {
        error = path + ": " + reason;
        return false;
    }
    const ChunkScope scope = file.kind == PresetKind::chunkBank ? ChunkScope::bank : ChunkScope::program;
    if (file.kind == PresetKind::parameterProgram) {
        for (size_t i = 0; i < file.values.size(); ++i) host.setParameter(static_cast<int32_t>(i), file.values[i]);
    } else if (!host.loadState(file.chunk, scope)) {
        error = path + ": the plug-in refused its chunk (" + std::to_string(file.chunk.size()) + " bytes)";
        return false;
    }
    if (file.kind != PresetKind::chunkBank && !file.programName.empty()) {
        // Cut to the published length: plug-ins copy it into buffers of that size.
        std::string name = file.programName.substr(0, kVstMaxProgNameLen - 1);
        host.dispatch(effSetProgramName, 0, 0, name.data());
    }
    return true;
}
