#include "tests/lv2/Lv2TestHost.h"

#include <gtest/gtest.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/presets/presets.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri)
{
    auto& uris = *static_cast<std::deque<std::string>*>(handle);
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

const char* unmapUrid(LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    const auto& uris = *static_cast<const std::deque<std::string>*>(handle);
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

uint32_t portIndex(const Lv2Host& host, const char* symbol)
{
    LilvNode* name = lilv_new_string(host.world, symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(host.plugin, name);
    lilv_node_free(name);
    EXPECT_NE(port, nullptr) << "no port " << symbol;
    return port != nullptr ? lilv_port_get_index(host.plugin, port) : UINT32_MAX;
}

}  // namespace

Lv2Host::Lv2Host()
{
    map = { &uris, mapUri };
    unmap = { &uris, unmapUrid };
    mapFeature = { LV2_URID__map, &map };
    unmapFeature = { LV2_URID__unmap, &unmap };
    features[0] = &mapFeature;
    features[1] = &unmapFeature;
    features[2] = nullptr;

    world = lilv_world_new();
    // A bundle is named by its folder's URI, with the closing slash.
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, TAMAROK_LV2_BUNDLE_DIR "/");
    lilv_world_load_bundle(world, bundle);
    lilv_node_free(bundle);
    LilvNode* uri = lilv_new_uri(world, kPluginUri);
    plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    lilv_node_free(uri);
    if (plugin == nullptr) {
        loadError = std::string("no plug-in ") + kPluginUri + " in " + TAMAROK_LV2_BUNDLE_DIR;
        return;
    }
    defaults.resize(lilv_plugin_get_num_ports(plugin), std::numeric_limits<float>::quiet_NaN());
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    audioInputs[0] = portIndex(*this, "in_left");
    audioInputs[1] = portIndex(*this, "in_right");
    audioOutputs[0] = portIndex(*this, "out_left");
    audioOutputs[1] = portIndex(*this, "out_right");
    for (int32_t i = 0; i < kParameterCount; ++i) controlPorts[i] = portIndex(*this, kControlSymbols[i]);
    positionPort = portIndex(*this, "position");
    controlMessagePort = portIndex(*this, "control");
    notifyPort = portIndex(*this, "notify");
}

Lv2Host& lv2Host()
{
    static Lv2Host host;
    return host;
}

namespace {

struct Messages {
    LV2_URID atomChunk, atomSequence, atomObject, atomInt, atomDouble, atomFloat;
    LV2_URID panel, panelRequest, appearance, zoom;
};

const Messages& messages()
{
    static const Messages m = [] {
        Lv2Host& host = lv2Host();
        return Messages{
            host.urid(LV2_ATOM__Chunk),  host.urid(LV2_ATOM__Sequence), host.urid(LV2_ATOM__Object),
            host.urid(LV2_ATOM__Int),    host.urid(LV2_ATOM__Double),   host.urid(LV2_ATOM__Float),
            host.urid(kPanelUri),        host.urid(kPanelRequestUri),   host.urid(kAppearanceUri),
            host.urid(kZoomUri),
        };
    }();
    return m;
}

int32_t parameterOfSymbol(const char* symbol)
{
    for (int32_t i = 0; i < kParameterCount; ++i)
        if (std::strcmp(kControlSymbols[i], symbol) == 0) return i;
    return -1;
}

const void* portValueForLilv(const char* symbol, void* user, uint32_t* size, uint32_t* type)
{
    const int32_t parameter = parameterOfSymbol(symbol);
    if (parameter < 0) return nullptr;
    *size = sizeof(float);
    *type = messages().atomFloat;
    return &static_cast<Lv2Instance*>(user)->control(parameter);
}

void setPortFromLilv(const char* symbol, void* user, const void* value, uint32_t size, uint32_t type)
{
    const int32_t parameter = parameterOfSymbol(symbol);
    ASSERT_GE(parameter, 0) << "lilv restores an unknown port " << symbol;
    ASSERT_TRUE(type == messages().atomFloat && size == sizeof(float)) << symbol << " is not restored as a float";
    std::memcpy(&static_cast<Lv2Instance*>(user)->control(parameter), value, sizeof(float));
}

LV2_State_Status storeValue(LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
{
    const auto* bytes = static_cast<const uint8_t*>(value);
    (*static_cast<SavedValues*>(handle))[key] = SavedValue{ type, { bytes, bytes + size } };
    return LV2_STATE_SUCCESS;
}

}  // namespace

Lv2Instance::Lv2Instance(double sampleRate)
{
    Lv2Host& host = lv2Host();
    if (host.plugin == nullptr) return;
    instance = lilv_plugin_instantiate(host.plugin, sampleRate, host.features);
    if (instance == nullptr) return;
    for (int32_t i = 0; i < kParameterCount; ++i) controls[i] = host.defaults[host.controlPort(i)];
    connectControls(controls.data());
    lilv_instance_connect_port(instance, host.positionPort, &position);
    lilv_instance_connect_port(instance, host.controlMessagePort, controlBuffer);
    lilv_instance_connect_port(instance, host.notifyPort, notifyBuffer);
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(controlBuffer);
    sequence->atom = { sizeof(LV2_Atom_Sequence_Body), messages().atomSequence };
}

Lv2Instance::~Lv2Instance()
{
    if (active) deactivate();
    lilv_instance_free(instance);
}

void Lv2Instance::connectControls(float* values)
{
    connectedControls = values;
    for (int32_t i = 0; i < kParameterCount; ++i)
        lilv_instance_connect_port(instance, lv2Host().controlPort(i), values + i);
}

void Lv2Instance::disconnectOptionalPorts()
{
    const Lv2Host& host = lv2Host();
    for (uint32_t port : { host.controlMessagePort, host.notifyPort, host.positionPort })
        lilv_instance_connect_port(instance, port, nullptr);
    notifyConnected = false;
}

void Lv2Instance::activate()
{
    lilv_instance_activate(instance);
    active = true;
}

void Lv2Instance::deactivate()
{
    lilv_instance_deactivate(instance);
    active = false;
}

void Lv2Instance::run(const float* inLeft, const float* inRight, float* outLeft, float* outRight, uint32_t frames)
{
    prepareAtomPorts();
    connectAudio(inLeft, inRight, outLeft, outRight);
    lilv_instance_run(instance, frames);
    readAtomPorts();
}

void Lv2Instance::prepareAtomPorts()
{
    // The notify port offers its space as a chunk whose size is the room
    // after the atom header, as hosts' event buffers count it; the plug-in
    // must leave a sequence in it.
    auto* notify = reinterpret_cast<LV2_Atom*>(notifyBuffer);
    *notify = { notifyCapacity - static_cast<uint32_t>(sizeof(LV2_Atom)), messages().atomChunk };
}

void Lv2Instance::connectAudio(const float* inLeft, const float* inRight, float* outLeft, float* outRight)
{
    const Lv2Host& host = lv2Host();
    const float* ins[] = { inLeft, inRight };
    float* outs[] = { outLeft, outRight };
    for (int c = 0; c < 2; ++c) {
        if (ins[c] != nullptr) lilv_instance_connect_port(instance, host.audioInputs[c], const_cast<float*>(ins[c]));
        if (outs[c] != nullptr) lilv_instance_connect_port(instance, host.audioOutputs[c], outs[c]);
    }
}

void Lv2Instance::readAtomPorts()
{
    const Messages& m = messages();
    auto* control = reinterpret_cast<LV2_Atom_Sequence*>(controlBuffer);
    control->atom.size = sizeof(LV2_Atom_Sequence_Body);
    if (!notifyConnected) return;
    const auto* notify = reinterpret_cast<const LV2_Atom*>(notifyBuffer);
    ASSERT_EQ(notify->type, m.atomSequence) << "the notify port holds no sequence after run";
    ASSERT_LE(lv2_atom_total_size(notify), notifyCapacity) << "the plug-in wrote past the space offered";
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(notify);
    LV2_ATOM_SEQUENCE_FOREACH(sequence, event)
    {
        if (event->body.type != m.atomObject) continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
        ASSERT_EQ(object->body.otype, m.panel) << "the plug-in sends an object of another type";
        const LV2_Atom* appearance = nullptr;
        const LV2_Atom* zoom = nullptr;
        lv2_atom_object_get(object, m.appearance, &appearance, m.zoom, &zoom, 0);
        ASSERT_TRUE(appearance != nullptr && appearance->type == m.atomInt) << "the look is not sent as an atom:Int";
        ASSERT_TRUE(zoom != nullptr && zoom->type == m.atomDouble) << "the zoom is not sent as an atom:Double";
        appearancesHeard.push_back(reinterpret_cast<const LV2_Atom_Int*>(appearance)->body);
        zoomsHeard.push_back(reinterpret_cast<const LV2_Atom_Double*>(zoom)->body);
    }
}

void Lv2Instance::queueAtom(const LV2_Atom* atom, int64_t frames)
{
    alignas(LV2_Atom_Event) uint8_t event[512];
    ASSERT_LE(sizeof(LV2_Atom_Event) + atom->size, sizeof event);
    auto* e = reinterpret_cast<LV2_Atom_Event*>(event);
    e->time.frames = frames;
    std::memcpy(&e->body, atom, lv2_atom_total_size(atom));
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(controlBuffer);
    ASSERT_NE(lv2_atom_sequence_append_event(sequence, kAtomBufferBytes - sizeof(LV2_Atom), e), nullptr);
}

void Lv2Instance::queueObject(LV2_URID otype, const std::vector<Property>& properties, uint32_t declaredBytes,
                              int64_t frames)
{
    Lv2Host& host = lv2Host();
    alignas(LV2_Atom_Event) uint8_t buffer[256];
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &host.map);
    lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
    LV2_Atom_Forge_Frame frame;
    const LV2_Atom_Forge_Ref ref = lv2_atom_forge_object(&forge, &frame, 0, otype);
    for (const Property& property : properties) {
        lv2_atom_forge_key(&forge, property.key);
        lv2_atom_forge_write(&forge, property.value, lv2_atom_total_size(property.value));
    }
    lv2_atom_forge_pop(&forge, &frame);
    LV2_Atom* object = lv2_atom_forge_deref(&forge, ref);
    if (declaredBytes != 0) object->size = declaredBytes;
    queueAtom(object, frames);
}

void Lv2Instance::sendAppearance(int32_t appearance)
{
    const LV2_Atom_Int value = { { sizeof(int32_t), messages().atomInt }, appearance };
    queueObject(messages().panel, { { messages().appearance, &value.atom } });
}

void Lv2Instance::sendZoom(double zoom)
{
    const LV2_Atom_Double value = { { sizeof(double), messages().atomDouble }, zoom };
    queueObject(messages().panel, { { messages().zoom, &value.atom } });
}

void Lv2Instance::askForPanel()
{
    queueObject(messages().panelRequest, {});
}

const LV2_State_Interface* Lv2Instance::stateInterface() const
{
    return static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance, LV2_STATE__interface));
}

SavedValues Lv2Instance::saveDirectly() const
{
    SavedValues values;
    const LV2_State_Interface* state = stateInterface();
    EXPECT_NE(state, nullptr);
    if (state == nullptr) return values;
    EXPECT_EQ(state->save(lilv_instance_get_handle(instance), storeValue, &values,
                          LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, lv2Host().features),
              LV2_STATE_SUCCESS);
    return values;
}

LilvState* Lv2Instance::saveThroughLilv()
{
    Lv2Host& host = lv2Host();
    return lilv_state_new_from_instance(host.plugin, instance, &host.map, nullptr, nullptr, nullptr, nullptr,
                                        portValueForLilv, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                        host.features);
}

void Lv2Instance::restoreThroughLilv(const LilvState* state)
{
    lilv_state_restore(state, instance, setPortFromLilv, this, 0, lv2Host().features);
}

StereoBuffer<float> renderLv2(Lv2Instance& lv2, const StereoBuffer<float>& input, const std::vector<uint32_t>& blockSizes)
{
    StereoBuffer<float> output(input.frames());
    size_t start = 0;
    for (size_t b = 0; start < input.frames(); ++b) {
        const size_t frames = std::min<size_t>(blockSizes[b % blockSizes.size()], input.frames() - start);
        lv2.run(input.left.data() + start, input.right.data() + start, output.left.data() + start,
                output.right.data() + start, static_cast<uint32_t>(frames));
        start += frames;
    }
    return output;
}

LilvState* loadPreset(const char* label)
{
    Lv2Host& host = lv2Host();
    LilvNode* presetClass = lilv_new_uri(host.world, LV2_PRESETS__Preset);
    LilvNodes* presets = lilv_plugin_get_related(host.plugin, presetClass);
    lilv_node_free(presetClass);
    LilvState* found = nullptr;
    LILV_FOREACH (nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        lilv_world_load_resource(host.world, preset);
        LilvState* state = lilv_state_new_from_world(host.world, &host.map, preset);
        const char* stateLabel = state != nullptr ? lilv_state_get_label(state) : nullptr;
        if (stateLabel != nullptr && found == nullptr && std::strcmp(stateLabel, label) == 0)
            found = state;
        else
            lilv_state_free(state);
    }
    lilv_nodes_free(presets);
    return found;
}

std::vector<uint32_t> irregularBlockSizes()
{
    return { 1, 0, 4096, 7, 300, 0, 2048, 64, 1000, 513, 3, 4095, 256, 257, 0, 1, 2, 1500 };
}
