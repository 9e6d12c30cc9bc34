#pragma once
// A VST 2.4 plug-in library loaded the way a host loads it: LoadLibrary or
// dlopen, the VSTPluginMain export, one instance driven through its AEffect
// header. The plug-in is a black box here: nothing but the published binary
// interface.

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/VstAbi.h"

// effGetChunk's and effSetChunk's index: the whole bank, or the current
// program alone.
enum class ChunkScope : int32_t { bank = 0, program = 1 };

struct PluginHost {
    void* library = nullptr;  // HMODULE, or what dlopen returned
    AEffect* effect = nullptr;

    PluginHost() = default;
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;
    ~PluginHost() { close(); }

    // Loads the library and makes one instance, then sends effOpen. On failure
    // `error` is one line naming the file and the reason.
    bool open(const std::string& path, std::string& error);
    // effClose, then the library is released. Safe to call twice.
    void close();

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const;
    float getParameter(int32_t index) const;
    void setParameter(int32_t index, float value) const;

    // Texts the plug-in writes into a buffer we hand it. The buffer is far
    // larger than the published limits, since plug-ins overrun them.
    std::string parameterName(int32_t index) const;
    std::string parameterLabel(int32_t index) const;
    std::string parameterDisplay(int32_t index) const;
    std::string programName(int32_t index) const;
    std::string currentProgramName() const;
    std::string hostString(int32_t opcode) const;  // effGetEffectName, effGetVendorString, ...

    // A parameter or program chosen by number or by name (case-insensitive);
    // -1 when nothing matches.
    int32_t findParameter(const std::string& indexOrName) const;
    int32_t findProgram(const std::string& indexOrName) const;
    // effSetProgram between effBeginSetProgram and effEndSetProgram.
    void selectProgram(int32_t program) const;

    // The state chunk as a host keeps it with its project, or with a program
    // file.
    bool saveState(std::vector<unsigned char>& bytes, ChunkScope scope = ChunkScope::bank) const;
    bool loadState(const std::vector<unsigned char>& bytes, ChunkScope scope = ChunkScope::bank) const;
};

