#include "tools/PluginHost.h"

#include <algorithm>
#include <cctype>

#include "tools/CommandLine.h"
#include "tools/LibraryLoader.h"

namespace {

using PluginEntry = AEffect*(VSTCALLBACK*)(audioMasterCallback);

constexpr size_t kTextBufferBytes = 256;
constexpr size_t kParameterNameChars = kVstMaxParamStrLen - 1;

// We answer what a plug-in must know before anything else, the protocol
// version; everything else gets the neutral 0.
intptr_t VSTCALLBACK hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

bool sameTextIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && sameTextIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string askText(const PluginHost& host, int32_t opcode, int32_t index)
{
    char buffer[kTextBufferBytes] = {};
    host.dispatch(opcode, index, 0, buffer);
    buffer[kTextBufferBytes - 1] = '\0';
    return buffer;
}

}  // namespace

bool PluginHost::open(const std::string& path, std::string& error)
{
    close();
    std::string reason;
    library = loadLibraryFile(path, reason);
    if (!library) {
        error = path + ": cannot load (" + reason + ")";
        return false;
    }
    const auto entry = reinterpret_cast<PluginEntry>(findLibrarySymbol(library, "VSTPluginMain"));
    if (!entry) {
        close();
        error = path + ": not a VST 2.4 plug-in (no VSTPluginMain export)";
        return false;
    }
    effect = entry(hostCallback);
    if (!effect) {
        close();
        error = path + ": VSTPluginMain made no instance";
        return false;
    }
    if (effect->magic != kEffectMagic || !effect->dispatcher) {
        effect = nullptr;  // not ours to close: we cannot trust its dispatcher
        close();
        error = path + ": VSTPluginMain returned something that is not a VST 2.4 effect";
        return false;
    }
    dispatch(effOpen);
    return true;
}

void PluginHost::close()
{
    if (effect) dispatch(effClose);
    effect = nullptr;
    if (library) unloadLibrary(library);
    library = nullptr;
}

intptr_t PluginHost::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) const
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

float PluginHost::getParameter(int32_t index) const
{
    return effect->getParameter(effect, index);
}

void PluginHost::setParameter(int32_t index, float value) const
{
    effect->setParameter(effect, index, value);
}

std::string PluginHost::parameterName(int32_t index) const
{
    return askText(*this, effGetParamName, index);
}

std::string PluginHost::parameterLabel(int32_t index) const
{
    return askText(*this, effGetParamLabel, index);
}

std::string PluginHost::parameterDisplay(int32_t index) const
{
    return askText(*this, effGetParamDisplay, index);
}

std::string PluginHost::programName(int32_t index) const
{
    return askText(*this, effGetProgramNameIndexed, index);
}

std::string PluginHost::currentProgramName() const
{
    return askText(*this, effGetProgramName, 0);
}

std::string PluginHost::hostString(int32_t opcode) const
{
    return askText(*this, opcode, 0);
}

int32_t PluginHost::findParameter(const std::string& indexOrName) const
{
    int64_t index = 0;
    if (parseInteger(indexOrName, 0, effect->numParams - 1, index)) return static_cast<int32_t>(index);
    for (int32_t i = 0; i < effect->numParams; ++i) {
        const std::string name = parameterName(i);
        if (name.empty()) continue;
        // Names reach us cut to the published 7 characters: "Resonance"
        // arrives as "Resonan", and the user may still type it whole.
        const bool cut = name.size() == kParameterNameChars;
        if (sameTextIgnoringCase(indexOrName, name) || (cut && startsWithIgnoringCase(indexOrName, name))) return i;
    }
    return -1;
}

int32_t PluginHost::findProgram(const std::string& indexOrName) const
{
    int64_t index = 0;
    if (parseInteger(indexOrName, 0, effect->numPrograms - 1, index)) return static_cast<int32_t>(index);
    for (int32_t i = 0; i < effect->numPrograms; ++i)
        if (sameTextIgnoringCase(indexOrName, programName(i))) return i;
    return -1;
}

void PluginHost::selectProgram(int32_t program) const
{
    dispatch(effBeginSetProgram);
    dispatch(effSetProgram, 0, program);
    dispatch(effEndSetProgram);
}

bool PluginHost::saveState(std::vector<unsigned char>& bytes, ChunkScope scope) const
{
    if (!(effect->flags & effFlagsProgramChunks)) return false;
    void* data = nullptr;
    const intptr_t size = dispatch(effGetChunk, static_cast<int32_t>(scope), 0, &data);
    if (size <= 0 || !data) return false;
    const auto* first = static_cast<const unsigned char*>(data);
    bytes.assign(first, first + size);
    return true;
}

bool PluginHost::loadState(const std::vector<unsigned char>& bytes, ChunkScope scope) const
{
    if (!(effect->flags & effFlagsProgramChunks) || bytes.empty()) return false;
    // The plug-in may keep the pointer only for the call; a copy of our own
    // guards the caller's bytes against a plug-in that writes into them.
    std::vector<unsigned char> copy = bytes;
    return dispatch(effSetChunk, static_cast<int32_t>(scope), static_cast<intptr_t>(copy.size()), copy.data()) != 0;
}
