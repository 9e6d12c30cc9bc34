// The LV2 plug-in: the descriptor hosts find through lv2_descriptor. Every
// sample goes through the VST2 plug-in's own processReplacing, so both
// formats sound the same for the same normalized values.

#include "lv2/Lv2Plugin.h"

#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cstring>
#include <new>

#include "lv2/Lv2PanelMessage.h"

namespace {

// The plug-in's host callback: there is no VST2 host behind it, and the
// plug-in asks only for the version while it is being made.
intptr_t VSTCALLBACK answerAsHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

const LV2_Feature* findFeature(const LV2_Feature* const* features, const char* uri)
{
    for (; features != nullptr && *features != nullptr; ++features)
        if (std::strcmp((*features)->URI, uri) == 0) return *features;
    return nullptr;
}

LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features)
{
    auto* plugin = new (std::nothrow) Lv2Plugin;
    if (plugin == nullptr) return nullptr;
    plugin->effect = createPluginInstance(answerAsHost);
    if (plugin->effect == nullptr) {
        delete plugin;
        return nullptr;
    }
    AEffect* effect = plugin->effect;
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    // The rates the VST2 plug-in takes, passed as it gets them; it keeps its
    // old rate when it refuses one, and so does the instance here.
    const auto rate = static_cast<float>(sampleRate);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, rate);
    if (plugin->instance().hostSampleRate != static_cast<double>(rate)) {
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        delete plugin;
        return nullptr;
    }
    if (const LV2_Feature* map = findFeature(features, LV2_URID__map)) {
        plugin->map = static_cast<LV2_URID_Map*>(map->data);
        mapLv2Uris(plugin->map, plugin->uris);
        lv2_atom_forge_init(&plugin->forge, plugin->map);
    }
    return plugin;
}

void connectPort(LV2_Handle handle, uint32_t port, void* data)
{
    Lv2Plugin& plugin = *static_cast<Lv2Plugin*>(handle);
    switch (port) {
    case kPortInputLeft:
    case kPortInputRight: plugin.audioInputs[port - kPortInputLeft] = static_cast<const float*>(data); return;
    case kPortOutputLeft:
    case kPortOutputRight: plugin.audioOutputs[port - kPortOutputLeft] = static_cast<float*>(data); return;
    case kPortPosition: plugin.position = static_cast<float*>(data); return;
    case kPortControl: plugin.control = static_cast<const LV2_Atom_Sequence*>(data); return;
    case kPortNotify: plugin.notify = static_cast<LV2_Atom_Sequence*>(data); return;
    default:
        if (port >= kPortFirstControl && port < kPortPosition)
            plugin.controls[port - kPortFirstControl] = static_cast<const float*>(data);
        return;
    }
}

// Control ports become parameter values as the VST2 host's automation
// would set them, before the block; a port not connected keeps its value.
void readControls(Lv2Plugin& plugin)
{
    PluginInstance& instance = plugin.instance();
    for (int32_t i = 0; i < kParameterCount; ++i) {
        const float* port = plugin.controls[i];
        if (port == nullptr) continue;
        const float value = *port;
        if (plugin.controlRead[i] && std::memcmp(&value, &plugin.lastControl[i], sizeof value) == 0) continue;
        plugin.lastControl[i] = value;
        plugin.controlRead[i] = true;
        instance.params[i].store(normalizedFromPortValue(i, value), std::memory_order_relaxed);
    }
}

void activate(LV2_Handle handle)
{
    Lv2Plugin& plugin = *static_cast<Lv2Plugin*>(handle);
    // The voice starts settled on what the ports say now, as a VST2 host's
    // voice does on the values set before it switches the plug-in on.
    readControls(plugin);
    AEffect* effect = plugin.effect;
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    effect->dispatcher(effect, effStartProcess, 0, 0, nullptr, 0.0f);
}

void deactivate(LV2_Handle handle)
{
    AEffect* effect = static_cast<Lv2Plugin*>(handle)->effect;
    effect->dispatcher(effect, effStopProcess, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
}

// The UI's panel messages: a Panel sets the look, the zoom or both; a
// PanelRequest asks for both. Anything else, or anything malformed, is
// passed over.
void readMessages(Lv2Plugin& plugin)
{
    const LV2_Atom_Sequence* sequence = plugin.control;
    const Lv2Uris& uris = plugin.uris;
    if (sequence == nullptr || plugin.map == nullptr || sequence->atom.type != uris.atomSequence) return;
    // The host's sizes are checked before anything is read by them: an
    // event whose header or body would reach past the sequence ends it.
    const auto* begin = reinterpret_cast<const uint8_t*>(&sequence->body);
    const size_t sequenceBytes = sequence->atom.size;
    LV2_ATOM_SEQUENCE_FOREACH(sequence, event)
    {
        const size_t offset = static_cast<size_t>(reinterpret_cast<const uint8_t*>(event) - begin);
        if (offset + sizeof(LV2_Atom_Event) > sequenceBytes) return;
        if (event->body.size > sequenceBytes - offset - sizeof(LV2_Atom_Event)) return;
        if (event->body.type != uris.atomObject || event->body.size < sizeof(LV2_Atom_Object_Body)) continue;
        const auto& object = *reinterpret_cast<const LV2_Atom_Object*>(&event->body);
        if (object.body.otype == uris.panelRequest) {
            plugin.tellPanel.store(true);
            continue;
        }
        const PanelSettings settings = readPanelMessage(uris, object);
        PluginInstance& instance = plugin.instance();
        if (settings.appearance) instance.appearance.store(*settings.appearance);
        if (settings.zoom) instance.scaleSources.user.store(*settings.zoom);
    }
}

// Writes the look and zoom for the UI when it has news; always leaves a
// valid, possibly empty sequence in the port.
void writeMessages(Lv2Plugin& plugin)
{
    LV2_Atom_Sequence* sequence = plugin.notify;
    if (sequence == nullptr || plugin.map == nullptr) return;
    LV2_Atom_Forge& forge = plugin.forge;
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(sequence), sequence->atom.size);
    LV2_Atom_Forge_Frame sequenceFrame;
    if (lv2_atom_forge_sequence_head(&forge, &sequenceFrame, 0) == 0) return;
    if (plugin.tellPanel.exchange(false)) {
        const PluginInstance& instance = plugin.instance();
        const PanelSettings settings = { instance.appearance.load(), instance.scaleSources.user.load() };
        // A port too small for the message: it goes out next time.
        if (lv2_atom_forge_frame_time(&forge, 0) == 0 || !forgePanelMessage(forge, plugin.uris, settings)) {
            plugin.tellPanel.store(true);
            lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(sequence), sizeof(LV2_Atom_Sequence));
            lv2_atom_forge_sequence_head(&forge, &sequenceFrame, 0);
        }
    }
    lv2_atom_forge_pop(&forge, &sequenceFrame);
}

void run(LV2_Handle handle, uint32_t frames)
{
    Lv2Plugin& plugin = *static_cast<Lv2Plugin*>(handle);
    readControls(plugin);
    readMessages(plugin);

    // The VST2 plug-in reads all of a frame's input before it writes any
    // output, so the host may give the same buffer for both.
    float* inputs[2] = { const_cast<float*>(plugin.audioInputs[0]), const_cast<float*>(plugin.audioInputs[1]) };
    AEffect* effect = plugin.effect;
    effect->processReplacing(effect, inputs, plugin.audioOutputs, static_cast<int32_t>(frames));

    if (frames > 0) plugin.hasRun.store(true, std::memory_order_relaxed);
    if (plugin.position != nullptr)
        *plugin.position = static_cast<float>(plugin.instance().displayPosition.load(std::memory_order_relaxed));
    writeMessages(plugin);
}

void cleanup(LV2_Handle handle)
{
    auto* plugin = static_cast<Lv2Plugin*>(handle);
    plugin->effect->dispatcher(plugin->effect, effClose, 0, 0, nullptr, 0.0f);
    delete plugin;
}

const void* extensionData(const char* uri)
{
    return std::strcmp(uri, LV2_STATE__interface) == 0 ? lv2StateInterface() : nullptr;
}

const LV2_Descriptor kDescriptor = {
    TAMAROK_LV2_URI, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    return index == 0 ? &kDescriptor : nullptr;
}
