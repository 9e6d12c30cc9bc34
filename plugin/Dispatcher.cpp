#include "plugin/Dispatcher.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "editor/EditorWindow.h"
#include "plugin/PluginInstance.h"
#include "plugin/ParameterText.h"
#include "plugin/ProductVersion.h"
#include "plugin/Programs.h"
#include "plugin/StateChunk.h"
#include "plugin/TextCopy.h"

namespace {

constexpr char kEffectName[] = "Tamarok84 VST2";
constexpr char kVendorName[] = "Tamarok84 DSP";
constexpr char kProductName[] = "Tamarok84";
constexpr intptr_t kVendorVersion = kProductVersionNumber;
constexpr float kLowestSampleRate = 8000.0f;
constexpr float kHighestSampleRate = 768000.0f;
constexpr size_t kDisplayBufferBytes = 64;

constexpr size_t kParamTextChars = kVstMaxParamStrLen - 1;
constexpr size_t kProgramNameChars = kProgramNameBytes - 1;
constexpr size_t kHostProgramNameChars = kVstMaxProgNameLen - 1;

void storeParameter(PluginInstance& instance, int32_t index, double value)
{
    instance.params[index].store(sanitizeParameter(index, value), std::memory_order_relaxed);
}

void resetVoice(PluginInstance& instance)
{
    instance.voice.loadTargets(instance.params);
    instance.voice.reset();
}

intptr_t setSampleRate(PluginInstance& instance, float opt)
{
    // Written so that NaN fails the test.
    if (!(std::isfinite(opt) && opt >= kLowestSampleRate && opt <= kHighestSampleRate)) return 0;
    instance.hostSampleRate = static_cast<double>(opt);
    instance.voice.loadTargets(instance.params);
    instance.voice.prepare(instance.hostSampleRate);
    return 0;
}

}  // namespace

void selectFactoryProgram(PluginInstance& instance, int32_t program)
{
    if (!isProgramIndex(program)) return;
    for (int32_t i = 0; i < kParameterCount; ++i) storeParameter(instance, i, kFactoryPrograms[program][i]);
    instance.currentProgram.exchange(program);
    copyBoundedText(instance.programName, kProgramNameBytes, kProgramNames[program], kProgramNameChars);
}

namespace {

intptr_t setProgram(PluginInstance& instance, intptr_t value)
{
    // The program number is the value's low 32 bits, compared unsigned.
    const int32_t program = static_cast<int32_t>(static_cast<uint32_t>(value));
    // Selecting the current program again keeps whatever changed since.
    if (program == instance.currentProgram.load()) return 0;
    selectFactoryProgram(instance, program);
    return 0;
}

intptr_t getChunk(PluginInstance& instance, void* ptr)
{
    if (!ptr) return 0;
    StateChunk state;
    state.program = instance.currentProgram.load();
    for (int32_t i = 0; i < kParameterCount; ++i) state.values[i] = instance.params[i].load(std::memory_order_relaxed);
    state.appearance = instance.appearance.load();
    writeStateChunk(state, instance.chunkBuffer);
    *static_cast<void**>(ptr) = instance.chunkBuffer;
    return static_cast<intptr_t>(kStateChunkBytes);
}

intptr_t setChunk(PluginInstance& instance, intptr_t size, const void* ptr)
{
    StateChunk state;
    if (!readStateChunk(ptr, size, state)) return 0;
    for (int32_t i = 0; i < kParameterCount; ++i) storeParameter(instance, i, state.values[i]);
    instance.currentProgram.exchange(state.program);
    instance.appearance.exchange(state.appearance);
    copyBoundedText(instance.programName, kProgramNameBytes, kProgramNames[state.program], kProgramNameChars);
    return 1;
}

intptr_t string2Parameter(PluginInstance& instance, int32_t index, const char* text)
{
    if (!text || !isParameterIndex(index)) return 0;
    double x = 0.0;
    if (!readPlainNumber(text, x)) return 0;
    storeParameter(instance, index, normalizedFromPlain(index, x));
    return 1;
}

intptr_t getParamDisplay(const PluginInstance& instance, int32_t index, char* ptr)
{
    if (!isParameterIndex(index)) return 0;
    char text[kDisplayBufferBytes];
    formatParameterDisplay(index, instance.params[index].load(std::memory_order_relaxed), text, sizeof text);
    if (ptr) copyBoundedText(ptr, kVstMaxParamStrLen, text, kParamTextChars);
    return 0;
}

intptr_t getPinProperties(int32_t index, void* ptr)
{
    if (!ptr || static_cast<uint32_t>(index) > 1) return 0;
    VstPinProperties& pin = *static_cast<VstPinProperties*>(ptr);
    std::memset(&pin, 0, sizeof pin);
    const bool left = index == 0;
    copyBoundedText(pin.label, sizeof pin.label, left ? "Left" : "Right", sizeof pin.label - 1);
    pin.flags = left ? (kVstPinIsActive | kVstPinIsStereo) : kVstPinIsActive;
    pin.arrangementType = kSpeakerArrStereo;
    return 1;
}

// A host's own content scale: effVendorSpecific with 'PreS', 'AeCs' and the
// factor in opt. It overrides the display's until the instance goes.
constexpr int32_t kContentScaleIndex = fourCharCode('P', 'r', 'e', 'S');
constexpr intptr_t kContentScaleValue = fourCharCode('A', 'e', 'C', 's');

intptr_t vendorSpecific(PluginInstance& instance, int32_t index, intptr_t value, float opt)
{
    if (index != kContentScaleIndex || value != kContentScaleValue) return 0;
    if (!(std::isfinite(opt) && opt > 0.0f)) return 0;
    instance.scaleSources.host = static_cast<double>(opt);
    followEditorScale(instance);
    return 1;
}

// The open editor's size, or the size it would open at now.
intptr_t editorRect(PluginInstance& instance, void* ptr)
{
    if (!ptr) return 0;
    double scale = 0.0;
    if (instance.editor != nullptr) {
        scale = instance.editor->scale;
    } else {
        instance.scaleSources.display = displayScaleBeforeOpen();
        scale = effectiveScale(instance.scaleSources);
    }
    const EditorSize size = editorSizeAt(scale);
    instance.editorRect = ERect{ 0, 0, static_cast<int16_t>(size.height), static_cast<int16_t>(size.width) };
    *static_cast<ERect**>(ptr) = &instance.editorRect;
    return 1;
}

intptr_t writeHostString(void* ptr, size_t fieldBytes, const char* text)
{
    if (ptr) copyBoundedText(static_cast<char*>(ptr), fieldBytes, text, fieldBytes - 1);
    return 1;
}

}  // namespace

intptr_t VSTCALLBACK dispatcher(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    if (!effect || static_cast<uint32_t>(opcode) > static_cast<uint32_t>(kHighestOpcode)) return 0;
    PluginInstance& instance = instanceOf(effect);
    char* text = static_cast<char*>(ptr);

    switch (opcode) {
    case effClose:
        instance.closeEditor();
        delete &instance;
        return 0;

    case effSetProgram: return setProgram(instance, value);
    case effGetProgram: return instance.currentProgram.load();
    case effSetProgramName:
        if (text) copyBoundedText(instance.programName, kProgramNameBytes, text, kProgramNameChars);
        return 0;
    case effGetProgramName:
        if (text) copyBoundedText(text, kVstMaxProgNameLen, instance.programName, kHostProgramNameChars);
        return 1;
    case effGetProgramNameIndexed:
        if (!isProgramIndex(index)) return 0;
        if (text) copyBoundedText(text, kVstMaxProgNameLen, kProgramNames[index], kHostProgramNameChars);
        return 1;
    case effBeginSetProgram:
    case effEndSetProgram: return 1;

    case effGetParamLabel:
    case effGetParamName:
        if (isParameterIndex(index) && text) {
            const ParameterInfo& info = kParameterInfo[index];
            copyBoundedText(text, kVstMaxParamStrLen, opcode == effGetParamName ? info.name : info.unit, kParamTextChars);
        }
        return 0;
    case effGetParamDisplay: return getParamDisplay(instance, index, text);
    case effCanBeAutomated: return isParameterIndex(index) ? 1 : 0;
    case effString2Parameter: return string2Parameter(instance, index, text);

    case effSetSampleRate: return setSampleRate(instance, opt);
    case effMainsChanged: resetVoice(instance); return 0;
    case effStartProcess:
    case effStopProcess: resetVoice(instance); return 1;

    case effEditGetRect: return editorRect(instance, ptr);
    case effEditOpen:
        if (!ptr) return 0;
        return openEditor(instance, ptr) ? 1 : 0;
    case effEditClose: instance.closeEditor(); return 0;

    case effGetChunk: return getChunk(instance, ptr);
    case effSetChunk: return setChunk(instance, value, ptr);

    case effGetInputProperties:
    case effGetOutputProperties: return getPinProperties(index, ptr);
    case effGetPlugCategory: return kPlugCategEffect;
    case effSetBypass:
        instance.params[kBypass].store(value != 0 ? 1.0 : 0.0, std::memory_order_relaxed);
        return 1;

    case effGetEffectName: return writeHostString(ptr, kVstMaxEffectNameLen, kEffectName);
    case effGetVendorString: return writeHostString(ptr, kVstMaxVendorStrLen, kVendorName);
    case effGetProductString: return writeHostString(ptr, kVstMaxProductStrLen, kProductName);
    case effGetVendorVersion: return kVendorVersion;
    case effGetVstVersion: return kVstVersion;
    case effGetTailSize: return static_cast<intptr_t>(instance.hostSampleRate);  // one second of samples
    case effVendorSpecific: return vendorSpecific(instance, index, value, opt);
    case effSetProcessPrecision:
        return value == kVstProcessPrecision32 || value == kVstProcessPrecision64 ? 1 : 0;

    default: return 0;
    }
}
