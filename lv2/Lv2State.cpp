// What the plug-in saves beyond its ports: the appearance and the current
// program, as two integers. A restore checks both before it changes either.

#include <lv2/state/state.h>

#include <cstring>

#include "lv2/Lv2Plugin.h"
#include "panel/AppearancePalette.h"
#include "plugin/Programs.h"
#include "plugin/TextCopy.h"

namespace {

constexpr uint32_t kSavedFlags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;

LV2_State_Status save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                      const LV2_Feature* const*)
{
    Lv2Plugin& plugin = *static_cast<Lv2Plugin*>(handle);
    if (plugin.map == nullptr) return LV2_STATE_ERR_NO_FEATURE;
    const Lv2Uris& uris = plugin.uris;
    const int32_t appearance = plugin.instance().appearance.load();
    const int32_t program = plugin.instance().currentProgram.load();
    const LV2_State_Status stored =
        store(state, uris.appearance, &appearance, sizeof appearance, uris.atomInt, kSavedFlags);
    if (stored != LV2_STATE_SUCCESS) return stored;
    return store(state, uris.program, &program, sizeof program, uris.atomInt, kSavedFlags);
}

// One saved integer: absent, or present and valid, or damaged.
enum class Saved { absent, valid, damaged };

Saved retrieveInt(const Lv2Uris& uris, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, LV2_URID key,
                  int32_t count, int32_t& value)
{
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const void* data = retrieve(state, key, &size, &type, &flags);
    if (data == nullptr) return Saved::absent;
    if (type != uris.atomInt || size != sizeof(int32_t)) return Saved::damaged;
    int32_t v = 0;
    std::memcpy(&v, data, sizeof v);
    if (v < 0 || v >= count) return Saved::damaged;
    value = v;
    return Saved::valid;
}

// A factory preset names only its program; a saved project names both.
LV2_State_Status restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                         const LV2_Feature* const*)
{
    Lv2Plugin& plugin = *static_cast<Lv2Plugin*>(handle);
    if (plugin.map == nullptr) return LV2_STATE_ERR_NO_FEATURE;
    int32_t appearance = 0;
    int32_t program = 0;
    const Saved savedAppearance = retrieveInt(plugin.uris, retrieve, state, plugin.uris.appearance, kAppearanceCount, appearance);
    const Saved savedProgram = retrieveInt(plugin.uris, retrieve, state, plugin.uris.program, kProgramCount, program);
    if (savedAppearance == Saved::damaged || savedProgram == Saved::damaged) return LV2_STATE_ERR_BAD_TYPE;

    PluginInstance& instance = plugin.instance();
    if (savedAppearance == Saved::valid) {
        instance.appearance.store(appearance);
        plugin.tellPanel.store(true);
    }
    if (savedProgram == Saved::valid) {
        instance.currentProgram.store(program);
        copyBoundedText(instance.programName, kProgramNameBytes, kProgramNames[program], kProgramNameBytes - 1);
    }
    return LV2_STATE_SUCCESS;
}

const LV2_State_Interface kStateInterface = { save, restore };

}  // namespace

const void* lv2StateInterface()
{
    return &kStateInterface;
}
