// IEditController: the parameter table, texts, values and the view. The
// eleven parameters keep their VST2 indices as IDs, so automation in a
// project made with the VST2 plug-in maps across; a twelfth is the program
// change.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "plugin/ParameterText.h"
#include "plugin/Programs.h"
#include "vst3/Vst3Plugin.h"
#include "vst3/Vst3Text.h"

namespace {

constexpr size_t kTextBytes = 128;

// The component and the controller are one, so the component's state is
// already in place when the host hands it here too; reading it again keeps
// both answers the same whichever the host calls.
tresult VST3CALL setComponentState(void* self, IBStream* state)
{
    return readStateFromStream(pluginOf(self), state);
}

// Everything is in the component's state; the controller keeps nothing of
// its own.
tresult VST3CALL setControllerState(void*, IBStream*)
{
    return kResultOk;
}

tresult VST3CALL getControllerState(void*, IBStream*)
{
    return kResultOk;
}

int32_t VST3CALL getParameterCount(void*)
{
    return kVst3ParameterCount;
}

tresult VST3CALL getParameterInfo(void*, int32_t paramIndex, ParameterInfo3& info)
{
    if (static_cast<uint32_t>(paramIndex) >= static_cast<uint32_t>(kVst3ParameterCount)) return kInvalidArgument;
    info = ParameterInfo3{};
    info.unitId = kRootUnitId;
    if (paramIndex == kParameterCount) {
        info.id = kProgramParamId;
        copyToString128(info.title, "Program");
        copyToString128(info.shortTitle, "Program");
        info.stepCount = kProgramCount - 1;
        info.flags = kIsProgramChange | kIsList;
        return kResultOk;
    }
    const ParameterInfo& parameter = kParameterInfo[paramIndex];
    info.id = static_cast<ParamID>(paramIndex);
    copyToString128(info.title, parameter.name);
    // The name a VST2 host shows: seven characters.
    char shortTitle[kVstMaxParamStrLen] = {};
    std::snprintf(shortTitle, sizeof shortTitle, "%s", parameter.name);
    copyToString128(info.shortTitle, shortTitle);
    copyToString128(info.units, parameter.unit);
    info.stepCount = parameter.steps;
    info.defaultNormalizedValue = parameter.defaultValue;
    info.flags = kCanAutomate;
    if (paramIndex == kBypass) info.flags |= kIsBypass;
    else if (parameter.steps != 0) info.flags |= kIsList;
    return kResultOk;
}

int32_t programAt(ParamValue value)
{
    return static_cast<int32_t>(std::lround(clampUnit(value) * (kProgramCount - 1)));
}

tresult VST3CALL getParamStringByValue(void*, ParamID id, ParamValue valueNormalized, String128 string)
{
    if (string == nullptr) return kInvalidArgument;
    if (id == kProgramParamId) {
        copyToString128(string, kProgramNames[programAt(valueNormalized)]);
        return kResultOk;
    }
    if (id >= static_cast<ParamID>(kParameterCount)) return kInvalidArgument;
    char text[kTextBytes];
    formatValueText(static_cast<int32_t>(id), valueNormalized, text, sizeof text);
    copyToString128(string, text);
    return kResultOk;
}

tresult VST3CALL getParamValueByString(void*, ParamID id, char16* string, ParamValue& valueNormalized)
{
    if (string == nullptr) return kInvalidArgument;
    char text[kTextBytes];
    narrowText(string, text, sizeof text);
    if (id == kProgramParamId) {
        for (int32_t program = 0; program < kProgramCount; ++program) {
            if (std::strcmp(text, kProgramNames[program]) != 0) continue;
            valueNormalized = static_cast<double>(program) / (kProgramCount - 1);
            return kResultOk;
        }
        return kResultFalse;
    }
    if (id >= static_cast<ParamID>(kParameterCount)) return kInvalidArgument;
    return readValueText(static_cast<int32_t>(id), text, valueNormalized) ? kResultOk : kResultFalse;
}

// Plain values: the unit's own number for a continuous parameter, the
// position for a switch and the program.
ParamValue VST3CALL normalizedParamToPlain(void*, ParamID id, ParamValue valueNormalized)
{
    if (id == kProgramParamId) return programAt(valueNormalized);
    if (id >= static_cast<ParamID>(kParameterCount)) return 0.0;
    const auto index = static_cast<int32_t>(id);
    if (kParameterInfo[index].steps != 0) return switchPosition(index, valueNormalized);
    return plainFromNormalized(index, clampUnit(valueNormalized));
}

ParamValue VST3CALL plainParamToNormalized(void*, ParamID id, ParamValue plainValue)
{
    if (id == kProgramParamId) return clampUnit(plainValue / (kProgramCount - 1));
    if (id >= static_cast<ParamID>(kParameterCount) || !std::isfinite(plainValue)) return 0.0;
    const auto index = static_cast<int32_t>(id);
    const int32_t steps = kParameterInfo[index].steps;
    if (steps != 0) return sanitizeParameter(index, plainValue / steps);
    return normalizedFromPlain(index, plainValue);
}

ParamValue VST3CALL getParamNormalized(void* self, ParamID id)
{
    PluginInstance& instance = pluginOf(self).instance();
    if (id == kProgramParamId) return static_cast<double>(instance.currentProgram.load()) / (kProgramCount - 1);
    if (id >= static_cast<ParamID>(kParameterCount)) return 0.0;
    return instance.params[id].load(std::memory_order_relaxed);
}

// While the processor runs, the host sends the same values through its
// queues at the right samples; a value written here as well could arrive
// late and undo a newer one, so here it only counts while nothing runs. A
// program change is the controller's own: it sets the program's values now,
// and the next process call tells the host they moved.
tresult VST3CALL setParamNormalized(void* self, ParamID id, ParamValue value)
{
    Vst3Plugin& plugin = pluginOf(self);
    if (id == kProgramParamId) {
        applyHostValue(plugin, id, value);
        return kResultOk;
    }
    if (id >= static_cast<ParamID>(kParameterCount)) return kInvalidArgument;
    if (!plugin.processing.load()) applyHostValue(plugin, id, value);
    return kResultOk;
}

tresult VST3CALL setComponentHandler(void* self, IComponentHandler* handler)
{
    Vst3Plugin& plugin = pluginOf(self);
    if (handler == plugin.componentHandler) return kResultOk;
    if (handler != nullptr) handler->vtbl->addRef(handler);
    IComponentHandler2* handler2 = nullptr;
    if (handler != nullptr &&
        handler->vtbl->queryInterface(handler, kIComponentHandler2Iid, reinterpret_cast<void**>(&handler2)) != kResultOk)
        handler2 = nullptr;
    if (plugin.componentHandler2 != nullptr) plugin.componentHandler2->vtbl->release(plugin.componentHandler2);
    if (plugin.componentHandler != nullptr) plugin.componentHandler->vtbl->release(plugin.componentHandler);
    plugin.componentHandler = handler;
    plugin.componentHandler2 = handler2;
    return kResultOk;
}

IPlugView* VST3CALL createView(void* self, const char* name)
{
    if (name == nullptr || std::strcmp(name, kViewTypeEditor) != 0) return nullptr;
    return createVst3View(pluginOf(self));
}

}  // namespace

const IEditControllerVtbl kEditControllerVtbl = {
    pluginQueryInterface,
    pluginAddRef,
    pluginRelease,
    pluginInitialize,
    pluginTerminate,
    setComponentState,
    setControllerState,
    getControllerState,
    getParameterCount,
    getParameterInfo,
    getParamStringByValue,
    getParamValueByString,
    normalizedParamToPlain,
    plainParamToNormalized,
    getParamNormalized,
    setParamNormalized,
    setComponentHandler,
    createView,
};
