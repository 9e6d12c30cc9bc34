// The params extension: the eleven parameters in the VST2 order, their IDs
// the VST2 indices, in plain units as the LV2 ports have them; texts as the
// panel's readouts show them and read back as the VST2 plug-in reads them.

#include <cstdio>

#include "clap/ClapPlugin.h"
#include "plugin/ParameterText.h"
#include "plugin/TextCopy.h"

namespace {

bool isParameterId(clap_id id)
{
    return id < static_cast<clap_id>(kParameterCount);
}

uint32_t CLAPCALL count(const clap_plugin_t*)
{
    return kParameterCount;
}

bool CLAPCALL getInfo(const clap_plugin_t*, uint32_t index, clap_param_info_t* info)
{
    if (info == nullptr || !isParameterId(index)) return false;
    const auto i = static_cast<int32_t>(index);
    const ParameterInfo& parameter = kParameterInfo[i];
    *info = clap_param_info_t{};
    info->id = index;
    info->flags = kClapParamIsAutomatable;
    if (i == kBypass) info->flags |= kClapParamIsBypass | kClapParamIsStepped;
    else if (parameter.steps != 0) info->flags |= kClapParamIsStepped | kClapParamIsEnum;
    copyBoundedText(info->name, sizeof info->name, parameter.name, sizeof info->name - 1);
    info->min_value = parameter.minimum;
    info->max_value = parameter.maximum;
    info->default_value = plainFromNormalized(i, parameter.defaultValue);
    return true;
}

bool CLAPCALL getValue(const clap_plugin_t* plugin, clap_id id, double* value)
{
    if (value == nullptr || !isParameterId(id)) return false;
    const auto i = static_cast<int32_t>(id);
    *value = plainFromNormalized(i, clapPluginOf(plugin).instance().params[i].load(std::memory_order_relaxed));
    return true;
}

bool CLAPCALL valueToText(const clap_plugin_t*, clap_id id, double value, char* buffer, uint32_t capacity)
{
    if (buffer == nullptr || capacity == 0 || !isParameterId(id)) return false;
    const auto i = static_cast<int32_t>(id);
    char text[64];
    formatValueWithUnit(i, normalizedFromPlain(i, value), text, sizeof text);
    copyBoundedText(buffer, capacity, text, capacity - 1);
    return true;
}

bool CLAPCALL textToValue(const clap_plugin_t*, clap_id id, const char* text, double* value)
{
    if (value == nullptr || !isParameterId(id)) return false;
    const auto i = static_cast<int32_t>(id);
    double normalized = 0.0;
    if (!readValueText(i, text, normalized)) return false;
    *value = plainFromNormalized(i, normalized);
    return true;
}

// Parameter changes while nothing processes: on the main thread while the
// plug-in is inactive, on the audio thread while it is active.
void CLAPCALL flush(const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out)
{
    flushClapEvents(clapPluginOf(plugin), in, out);
}

}  // namespace

const clap_plugin_params_t kClapParams = {
    count,
    getInfo,
    getValue,
    valueToText,
    textToValue,
    flush,
};
