// The instance's life and identity: its interfaces, its reference count, and
// the VST2 host callback through which its editor reaches the VST3 host.

#include "vst3/Vst3Plugin.h"

#include <cmath>
#include <iterator>
#include <new>

#include "plugin/Programs.h"

namespace {

// What the VST2 instance asks of its host, said in VST3: the editor's
// gestures become the component handler's edits, an appearance change marks
// the project changed, and a new editor size goes to the view's frame.
intptr_t VSTCALLBACK answerInstance(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void*, float)
{
    if (opcode == audioMasterVersion) return 2400;
    if (effect == nullptr || effect->user == nullptr) return 0;
    Vst3Plugin& plugin = *static_cast<Vst3Plugin*>(effect->user);
    IComponentHandler* handler = plugin.componentHandler;
    switch (opcode) {
    case audioMasterBeginEdit:
        if (handler == nullptr || !isParameterIndex(index)) return 0;
        return handler->vtbl->beginEdit(handler, static_cast<ParamID>(index)) == kResultOk ? 1 : 0;
    case audioMasterAutomate:
        // The editor has just stored the value it means, at full precision.
        if (handler == nullptr || !isParameterIndex(index)) return 0;
        return handler->vtbl->performEdit(handler, static_cast<ParamID>(index),
                                          plugin.instance().params[index].load(std::memory_order_relaxed)) == kResultOk
                   ? 1
                   : 0;
    case audioMasterEndEdit:
        if (handler == nullptr || !isParameterIndex(index)) return 0;
        return handler->vtbl->endEdit(handler, static_cast<ParamID>(index)) == kResultOk ? 1 : 0;
    case audioMasterUpdateDisplay:
        // The editor's only news that is not a parameter: a new appearance,
        // which the next saved state holds.
        if (plugin.componentHandler2 != nullptr) plugin.componentHandler2->vtbl->setDirty(plugin.componentHandler2, 1);
        return 1;
    case audioMasterSizeWindow: return resizeAttachedView(plugin, index, static_cast<int32_t>(value)) ? 1 : 0;
    default: return 0;
    }
}

void destroyPlugin(Vst3Plugin* plugin)
{
    plugin->dispatch(effClose);
    if (plugin->componentHandler2 != nullptr) plugin->componentHandler2->vtbl->release(plugin->componentHandler2);
    if (plugin->componentHandler != nullptr) plugin->componentHandler->vtbl->release(plugin->componentHandler);
    delete plugin;
}

}  // namespace

tresult answerQuery(const InterfaceEntry* entries, size_t count, const Vst3Uid& iid, void** obj,
                    std::atomic<uint32_t>& references)
{
    if (obj == nullptr) return kInvalidArgument;
    for (size_t i = 0; i < count; ++i) {
        if (!sameUid(*entries[i].iid, iid)) continue;
        references.fetch_add(1);
        *obj = entries[i].slot;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

Vst3Plugin* createVst3Plugin()
{
    auto* plugin = new (std::nothrow) Vst3Plugin;
    if (plugin == nullptr) return nullptr;
    plugin->effect = createPluginInstance(answerInstance);
    if (plugin->effect == nullptr) {
        delete plugin;
        return nullptr;
    }
    plugin->effect->user = plugin;
    plugin->dispatch(effOpen);
    plugin->component = { &kComponentVtbl, plugin };
    plugin->processor = { &kAudioProcessorVtbl, plugin };
    plugin->controller = { &kEditControllerVtbl, plugin };
    plugin->unitInfo = { &kUnitInfoVtbl, plugin };
    plugin->contextRequirements = { &kContextRequirementsVtbl, plugin };
    return plugin;
}

uint32_t addPluginReference(Vst3Plugin& plugin)
{
    return plugin.references.fetch_add(1) + 1;
}

uint32_t releasePlugin(Vst3Plugin& plugin)
{
    const uint32_t left = plugin.references.fetch_sub(1) - 1;
    if (left == 0) destroyPlugin(&plugin);
    return left;
}

tresult queryPlugin(Vst3Plugin& plugin, const Vst3Uid& iid, void** obj)
{
    // Both IComponent and IEditController derive from IPluginBase; either
    // answers it the same.
    const InterfaceEntry entries[] = {
        { &kFUnknownIid, &plugin.component },
        { &kIPluginBaseIid, &plugin.component },
        { &kIComponentIid, &plugin.component },
        { &kIAudioProcessorIid, &plugin.processor },
        { &kIProcessContextRequirementsIid, &plugin.contextRequirements },
        { &kIEditControllerIid, &plugin.controller },
        { &kIUnitInfoIid, &plugin.unitInfo },
    };
    return answerQuery(entries, std::size(entries), iid, obj, plugin.references);
}

void applyHostValue(Vst3Plugin& plugin, ParamID id, ParamValue value)
{
    PluginInstance& instance = plugin.instance();
    if (id < static_cast<ParamID>(kParameterCount)) {
        const auto index = static_cast<int32_t>(id);
        instance.params[index].store(sanitizeParameter(index, value), std::memory_order_relaxed);
    } else if (id == kProgramParamId) {
        selectFactoryProgram(instance, static_cast<int32_t>(std::lround(clampUnit(value) * (kProgramCount - 1))));
        plugin.programValuesToTell.store(true);
    }
}

tresult VST3CALL pluginQueryInterface(void* self, const Vst3Uid& iid, void** obj)
{
    return queryPlugin(pluginOf(self), iid, obj);
}

uint32_t VST3CALL pluginAddRef(void* self)
{
    return addPluginReference(pluginOf(self));
}

uint32_t VST3CALL pluginRelease(void* self)
{
    return releasePlugin(pluginOf(self));
}

tresult VST3CALL pluginInitialize(void*, FUnknown*)
{
    return kResultOk;
}

tresult VST3CALL pluginTerminate(void*)
{
    return kResultOk;
}
