// The LV2 UI: the VST2 plug-in's editor and panel, embedded in the host's
// window. The panel draws from an instance of its own that mirrors the
// plug-in: port events fill it, and its edits go out as port writes, told
// to the host as touch gestures where the host offers them. Everything runs
// on the host's UI thread, in its calls to port_event and idle.

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <new>

#include "editor/EditorServedByHost.h"
#include "editor/EditorWindow.h"
#include "lv2/Lv2Ports.h"
#include "lv2/Lv2Uris.h"
#include "plugin/PluginInstance.h"

namespace {

struct Lv2Ui {
    AEffect* mirror = nullptr;  // owning: what the panel shows and edits
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    LV2UI_Touch* touch = nullptr;  // null: the host follows no gestures
    const LV2UI_Resize* resize = nullptr;  // null: the host cannot be asked for a size
    Lv2Uris uris;
    LV2_URID eventTransfer = 0;
    LV2_URID atomUrid = 0;
    LV2_URID_Map* map = nullptr;

    PluginInstance& instance() { return instanceOf(mirror); }
};

// Sends a patch message on the plug-in's control port: a patch:Set of the
// appearance, or a patch:Get that asks for it.
void sendAppearanceMessage(Lv2Ui& ui, bool set)
{
    alignas(LV2_Atom) uint8_t buffer[128];
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, ui.map);
    lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
    LV2_Atom_Forge_Frame frame;
    auto* message = reinterpret_cast<LV2_Atom*>(lv2_atom_forge_object(&forge, &frame, 0, set ? ui.uris.patchSet : ui.uris.patchGet));
    if (set) {
        lv2_atom_forge_key(&forge, ui.uris.patchProperty);
        lv2_atom_forge_urid(&forge, ui.uris.appearance);
        lv2_atom_forge_key(&forge, ui.uris.patchValue);
        lv2_atom_forge_int(&forge, ui.instance().appearance.load());
    }
    lv2_atom_forge_pop(&forge, &frame);
    ui.write(ui.controller, kPortControl, lv2_atom_total_size(message), ui.eventTransfer, message);
}

// The mirror's host callback: the editor's calls become what an LV2 host
// understands.
intptr_t VSTCALLBACK answerEditor(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void*, float)
{
    if (opcode == audioMasterVersion) return 2400;
    if (effect == nullptr || effect->user == nullptr) return 0;
    Lv2Ui& ui = *static_cast<Lv2Ui*>(effect->user);
    switch (opcode) {
    case audioMasterAutomate: {
        if (!isParameterIndex(index)) return 0;
        // The editor has just stored the value it means, at full precision.
        const float value = portValueFromNormalized(index, ui.instance().params[index].load(std::memory_order_relaxed));
        ui.write(ui.controller, controlPortOf(index), sizeof value, 0, &value);
        return 1;
    }
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        if (ui.touch != nullptr && isParameterIndex(index))
            ui.touch->touch(ui.touch->handle, controlPortOf(index), opcode == audioMasterBeginEdit);
        return 1;
    case audioMasterUpdateDisplay:
        // The editor's only news that is not a parameter: a new appearance.
        sendAppearanceMessage(ui, true);
        return 1;
    case audioMasterSizeWindow:
        // A new scale: the editor asks for width x height and keeps its size
        // unless the host agrees.
        if (ui.resize == nullptr) return 0;
        return ui.resize->ui_resize(ui.resize->handle, index, static_cast<int>(value)) == 0 ? 1 : 0;
    default: return 0;
    }
}

const void* findFeatureData(const LV2_Feature* const* features, const char* uri)
{
    for (; features != nullptr && *features != nullptr; ++features)
        if (std::strcmp((*features)->URI, uri) == 0) return (*features)->data;
    return nullptr;
}

// The scale the host draws its own interface at, from its UI options; 0
// where it names none.
double hostScaleFactor(const LV2_Feature* const* features, LV2_URID_Map* map)
{
    const auto* options = static_cast<const LV2_Options_Option*>(findFeatureData(features, LV2_OPTIONS__options));
    if (options == nullptr) return 0.0;
    const LV2_URID scaleFactor = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID atomFloat = map->map(map->handle, LV2_ATOM__Float);
    for (; options->key != 0; ++options) {
        if (options->key != scaleFactor || options->type != atomFloat || options->size != sizeof(float) ||
            options->value == nullptr)
            continue;
        float factor = 0.0f;
        std::memcpy(&factor, options->value, sizeof factor);
        return static_cast<double>(factor);
    }
    return 0.0;
}

void destroyUi(Lv2Ui* ui)
{
    if (ui->mirror != nullptr) ui->mirror->dispatcher(ui->mirror, effClose, 0, 0, nullptr, 0.0f);
    delete ui;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    if (pluginUri == nullptr || std::strcmp(pluginUri, TAMAROK_LV2_URI) != 0 || write == nullptr || widget == nullptr)
        return nullptr;
    void* parent = const_cast<void*>(findFeatureData(features, LV2_UI__parent));
    auto* map = static_cast<LV2_URID_Map*>(const_cast<void*>(findFeatureData(features, LV2_URID__map)));
    if (parent == nullptr || map == nullptr) return nullptr;

    auto* ui = new (std::nothrow) Lv2Ui;
    if (ui == nullptr) return nullptr;
    ui->write = write;
    ui->controller = controller;
    ui->touch = static_cast<LV2UI_Touch*>(const_cast<void*>(findFeatureData(features, LV2_UI__touch)));
    ui->resize = static_cast<const LV2UI_Resize*>(findFeatureData(features, LV2_UI__resize));
    ui->map = map;
    mapLv2Uris(map, ui->uris);
    ui->eventTransfer = map->map(map->handle, LV2_ATOM__eventTransfer);
    ui->atomUrid = map->map(map->handle, LV2_ATOM__URID);

    ui->mirror = createPluginInstance(answerEditor);
    if (ui->mirror == nullptr) {
        destroyUi(ui);
        return nullptr;
    }
    ui->mirror->user = ui;
    // The host's scale stands where a VST2 host's content scale would: over
    // the desktop's, under the user's choice.
    ui->instance().scaleSources.host = hostScaleFactor(features, map);
    if (!openEditorServedByHost(ui->instance(), parent)) {
        destroyUi(ui);
        return nullptr;
    }
    *widget = reinterpret_cast<LV2UI_Widget>(editorWindowId(ui->instance()));
    if (ui->resize != nullptr) {
        const EditorSize size = editorSizeAt(ui->instance().editor->scale);
        ui->resize->ui_resize(ui->resize->handle, size.width, size.height);
    }
    // The appearance lives in the plug-in; ask for it.
    sendAppearanceMessage(*ui, false);
    return ui;
}

void cleanup(LV2UI_Handle handle)
{
    destroyUi(static_cast<Lv2Ui*>(handle));
}

void readAppearance(Lv2Ui& ui, uint32_t size, const void* buffer)
{
    const auto* atom = static_cast<const LV2_Atom*>(buffer);
    if (size < sizeof(LV2_Atom_Object) || atom->type != ui.uris.atomObject || lv2_atom_total_size(atom) > size) return;
    const auto* object = static_cast<const LV2_Atom_Object*>(buffer);
    if (object->body.otype != ui.uris.patchSet) return;
    const LV2_Atom* property = nullptr;
    const LV2_Atom* value = nullptr;
    lv2_atom_object_get(object, ui.uris.patchProperty, &property, ui.uris.patchValue, &value, 0);
    if (property == nullptr || property->type != ui.atomUrid || property->size != sizeof(LV2_URID)) return;
    if (reinterpret_cast<const LV2_Atom_URID*>(property)->body != ui.uris.appearance) return;
    if (value == nullptr || value->type != ui.uris.atomInt || value->size != sizeof(int32_t)) return;
    const int32_t appearance = reinterpret_cast<const LV2_Atom_Int*>(value)->body;
    if (appearance >= 0 && appearance <= 2) ui.instance().appearance.store(appearance);
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    Lv2Ui& ui = *static_cast<Lv2Ui*>(handle);
    PluginInstance& instance = ui.instance();
    if (buffer == nullptr) return;
    if (format == 0 && size == sizeof(float)) {
        float value = 0.0f;
        std::memcpy(&value, buffer, sizeof value);
        if (port == kPortPosition) {
            instance.displayPosition.store(clampUnit(value), std::memory_order_relaxed);
        } else if (port >= kPortFirstControl && port < kPortPosition) {
            const auto parameter = static_cast<int32_t>(port - kPortFirstControl);
            instance.params[parameter].store(normalizedFromPortValue(parameter, value), std::memory_order_relaxed);
        } else {
            return;
        }
    } else if (format == ui.eventTransfer && port == kPortNotify) {
        readAppearance(ui, size, buffer);
    } else {
        return;
    }
    if (instance.editor != nullptr) instance.editor->repaintLater();
}

int idle(LV2UI_Handle handle)
{
    serveEditor(static_cast<Lv2Ui*>(handle)->instance());
    return 0;
}

const LV2UI_Idle_Interface kIdleInterface = { idle };

const void* extensionData(const char* uri)
{
    return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

const LV2UI_Descriptor kDescriptor = { TAMAROK_LV2_UI_URI, instantiate, cleanup, portEvent, extensionData };

}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index == 0 ? &kDescriptor : nullptr;
}
