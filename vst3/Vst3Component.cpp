// IComponent: life cycle, buses and the saved state.

#include "vst3/Vst3Plugin.h"
#include "vst3/Vst3Text.h"

namespace {

// One component is both: there is no separate controller class.
tresult VST3CALL getControllerClassId(void*, Vst3Uid&)
{
    return kResultFalse;
}

tresult VST3CALL setIoMode(void*, int32_t)
{
    return kResultOk;
}

int32_t VST3CALL getBusCount(void*, int32_t type, int32_t dir)
{
    return type == kMediaAudio && (dir == kDirectionInput || dir == kDirectionOutput) ? 1 : 0;
}

tresult VST3CALL getBusInfo(void* self, int32_t type, int32_t dir, int32_t index, BusInfo* bus)
{
    if (bus == nullptr || type != kMediaAudio || (dir != kDirectionInput && dir != kDirectionOutput) || index != 0) return kInvalidArgument;
    const Vst3Plugin& plugin = pluginOf(self);
    *bus = BusInfo{};
    bus->mediaType = kMediaAudio;
    bus->direction = dir;
    bus->channelCount = plugin.arrangement == kArrangementMono ? 1 : 2;
    copyToString128(bus->name, dir == kDirectionInput ? "Input" : "Output");
    bus->busType = kMainBus;
    bus->flags = kDefaultActive;
    return kResultOk;
}

tresult VST3CALL getRoutingInfo(void*, RoutingInfo*, RoutingInfo*)
{
    return kNotImplemented;
}

tresult VST3CALL activateBus(void*, int32_t type, int32_t dir, int32_t index, TBool)
{
    return type == kMediaAudio && (dir == kDirectionInput || dir == kDirectionOutput) && index == 0 ? kResultOk : kInvalidArgument;
}

tresult VST3CALL setActive(void* self, TBool state)
{
    Vst3Plugin& plugin = pluginOf(self);
    const bool active = state != 0;
    if (active == plugin.active) return kResultOk;
    plugin.active = active;
    // As a VST2 host switches the plug-in on and off: the voice starts
    // settled on the values set before.
    plugin.dispatch(effMainsChanged, 0, active ? 1 : 0);
    return kResultOk;
}

tresult VST3CALL setState(void* self, IBStream* state)
{
    return readStateFromStream(pluginOf(self), state);
}

tresult VST3CALL getState(void* self, IBStream* state)
{
    return writeStateToStream(pluginOf(self), state);
}

}  // namespace

const IComponentVtbl kComponentVtbl = {
    pluginQueryInterface,
    pluginAddRef,
    pluginRelease,
    pluginInitialize,
    pluginTerminate,
    getControllerClassId,
    setIoMode,
    getBusCount,
    getBusInfo,
    getRoutingInfo,
    activateBus,
    setActive,
    setState,
    getState,
};
