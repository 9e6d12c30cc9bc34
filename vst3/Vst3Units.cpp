// IUnitInfo: one unit, the root, with the five factory programs as its
// program list, so hosts show them by name in their program menus.

#include "plugin/Programs.h"
#include "vst3/Vst3Plugin.h"
#include "vst3/Vst3Text.h"

namespace {

int32_t VST3CALL getUnitCount(void*)
{
    return 1;
}

tresult VST3CALL getUnitInfo(void*, int32_t unitIndex, UnitInfo& info)
{
    if (unitIndex != 0) return kInvalidArgument;
    info = UnitInfo{};
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    copyToString128(info.name, "Root");
    info.programListId = kFactoryProgramListId;
    return kResultOk;
}

int32_t VST3CALL getProgramListCount(void*)
{
    return 1;
}

tresult VST3CALL getProgramListInfo(void*, int32_t listIndex, ProgramListInfo& info)
{
    if (listIndex != 0) return kInvalidArgument;
    info = ProgramListInfo{};
    info.id = kFactoryProgramListId;
    copyToString128(info.name, "Factory");
    info.programCount = kProgramCount;
    return kResultOk;
}

tresult VST3CALL getProgramName(void*, int32_t listId, int32_t programIndex, String128 name)
{
    if (listId != kFactoryProgramListId || !isProgramIndex(programIndex) || name == nullptr) return kInvalidArgument;
    copyToString128(name, kProgramNames[programIndex]);
    return kResultOk;
}

tresult VST3CALL getProgramInfo(void*, int32_t, int32_t, const char*, String128)
{
    return kResultFalse;
}

tresult VST3CALL hasProgramPitchNames(void*, int32_t, int32_t)
{
    return kResultFalse;
}

tresult VST3CALL getProgramPitchName(void*, int32_t, int32_t, int16_t, String128)
{
    return kResultFalse;
}

int32_t VST3CALL getSelectedUnit(void*)
{
    return kRootUnitId;
}

tresult VST3CALL selectUnit(void*, int32_t unitId)
{
    return unitId == kRootUnitId ? kResultOk : kInvalidArgument;
}

tresult VST3CALL getUnitByBus(void*, int32_t, int32_t, int32_t, int32_t, int32_t& unitId)
{
    unitId = kRootUnitId;
    return kResultOk;
}

tresult VST3CALL setUnitProgramData(void*, int32_t, int32_t, IBStream*)
{
    return kNotImplemented;
}

}  // namespace

const IUnitInfoVtbl kUnitInfoVtbl = {
    pluginQueryInterface,
    pluginAddRef,
    pluginRelease,
    getUnitCount,
    getUnitInfo,
    getProgramListCount,
    getProgramListInfo,
    getProgramName,
    getProgramInfo,
    hasProgramPitchNames,
    getProgramPitchName,
    getSelectedUnit,
    selectUnit,
    getUnitByBus,
    setUnitProgramData,
};
