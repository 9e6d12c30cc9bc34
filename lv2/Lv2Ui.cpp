// The LV2 UI: the VST2 plug-in's editor and panel, embedded in the host's
// window. The panel draws from an instance of its own that mirrors the
// plug-in: port events fill it, and its edits go out as port writes, told
// to the host as touch gestures where the host offers them. The look and
// the zoom belong to the plug-in's instance: the UI reads and writes them
// there where the host gives it the instance, and otherwise trades panel
// messages with it, which reach it only when the host runs it. Everything
// runs on the host's UI thread, in its calls to port_event and idle.

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <new>

#include "editor/EditorServedByHost.h"
#include "editor/EditorWindow.h"
#include "lv2/Lv2PanelMessage.h"
#include "lv2/Lv2Plugin.h"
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
    LV2_URID_Map* map = nullptr;
    // The plug-in's own record, where the host gives it (instance access);
    // null: the look and the zoom travel as panel messages.
    Lv2Plugin* plugin = nullptr;
    // Panel messages only: the zoom the plug-in last told or was told.
    double zoomTold = 0.0;

    PluginInstance& instance() { return instanceOf(mirror); }
};

// One message for the plug-in's control port, forged in a buffer of its own.
struct OutgoingMessage {
    alignas(LV2_Atom) uint8_t buffer[128];
    LV2_Atom_Forge forge;

    explicit OutgoingMessage(LV2_URID_Map* map)
    {
        lv2_atom_forge_init(&forge, map);
        lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
    }
    void send(const Lv2Ui& ui) const
    {
        const auto* message = reinterpret_cast<const LV2_Atom*>(buffer);
        ui.write(ui.controller, kPortControl, lv2_atom_total_size(message), ui.eventTransfer, message);
    }
};

void sendPanelSettings(const Lv2Ui& ui, const PanelSettings& settings)
{
    OutgoingMessage message(ui.map);
    if (forgePanelMessage(message.forge, ui.uris, settings)) message.send(ui);
}

void askForPanelSettings(const Lv2Ui& ui)
{
    OutgoingMessage message(ui.map);
    if (forgePanelRequest(message.forge, ui.uris)) message.send(ui);
}

// With the instance at hand: the panel takes the instance's look, which a
// restore may have changed, gives the instance the user's zoom, and shows
// the instance's last position, or Centre's place while the instance has
// not run.
void followPlugin(Lv2Ui& ui)
{
    PluginInstance& mirror = ui.instance();
    PluginInstance& shared = ui.plugin->instance();
    const int32_t appearance = shared.appearance.load();
    const bool newLook = mirror.appearance.exchange(appearance) != appearance;
    shared.scaleSources.user.store(mirror.scaleSources.user.load());
    const double position = ui.plugin->hasRun.load(std::memory_order_relaxed)
                                ? shared.displayPosition.load(std::memory_order_relaxed)
                                : mirror.params[kCentre].load(std::memory_order_relaxed);
    mirror.displayPosition.store(position, std::memory_order_relaxed);
    if (newLook && mirror.editor != nullptr) mirror.editor->repaintLater();
}

// Panel messages only: a zoom the user chose in the editor's menu goes to
// the plug-in.
void tellZoomChoice(Lv2Ui& ui)
{
    const double zoom = ui.instance().scaleSources.user.load();
    if (zoom == ui.zoomTold) return;
    ui.zoomTold = zoom;
    sendPanelSettings(ui, { std::nullopt, zoom });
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
    case audioMasterUpdateDisplay: {
        // The editor's only news that is not a parameter: a new look, which
        // the instance keeps at once, running or not, where we can reach it.
        const int32_t appearance = ui.instance().appearance.load();
        if (ui.plugin != nullptr)
            ui.plugin->instance().appearance.store(appearance);
        else
            sendPanelSettings(ui, { appearance, std::nullopt });
        return 1;
    }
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
    // The host gives the instance of the plug-in this UI was made for, built
    // from the same sources in the same bundle.
    ui->plugin = static_cast<Lv2Plugin*>(const_cast<void*>(findFeatureData(features, LV2_INSTANCE_ACCESS_URI)));

    ui->mirror = createPluginInstance(answerEditor);
    if (ui->mirror == nullptr) {
        destroyUi(ui);
        return nullptr;
    }
    ui->mirror->user = ui;
    // The host's scale stands where a VST2 host's content scale would: over
    // the desktop's, under the user's choice.
    ui->instance().scaleSources.host = hostScaleFactor(features, map);
    // With the instance at hand the panel opens as the instance has it: its
    // zoom, its look and its meter, whether the host has run it or not.
    if (ui->plugin != nullptr) {
        ui->instance().scaleSources.user.store(ui->plugin->instance().scaleSources.user.load());
        followPlugin(*ui);
    }
    if (!openEditorServedByHost(ui->instance(), parent)) {
        destroyUi(ui);
        return nullptr;
    }
    *widget = reinterpret_cast<LV2UI_Widget>(editorWindowId(ui->instance()));
    if (ui->resize != nullptr) {
        const EditorSize size = editorSizeAt(ui->instance().editor->scale);
        ui->resize->ui_resize(ui->resize->handle, size.width, size.height);
    }
    // Without the instance, the look and the zoom come when the host next
    // runs the plug-in.
    if (ui->plugin == nullptr) askForPanelSettings(*ui);
    return ui;
}

void cleanup(LV2UI_Handle handle)
{
    destroyUi(static_cast<Lv2Ui*>(handle));
}

// Panel messages only: the plug-in's news of its look and zoom.
void readPanelNews(Lv2Ui& ui, uint32_t size, const void* buffer)
{
    const auto* atom = static_cast<const LV2_Atom*>(buffer);
    if (size < sizeof(LV2_Atom_Object) || atom->type != ui.uris.atomObject || lv2_atom_total_size(atom) > size) return;
    const PanelSettings settings = readPanelMessage(ui.uris, *static_cast<const LV2_Atom_Object*>(buffer));
    PluginInstance& instance = ui.instance();
    if (settings.appearance) instance.appearance.store(*settings.appearance);
    if (settings.zoom) {
        ui.zoomTold = *settings.zoom;
        instance.scaleSources.user.store(*settings.zoom);
        followEditorScale(instance);
    }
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
            // With the instance at hand the meter reads it: a host that has
            // not run the plug-in sends a position that means nothing.
            if (ui.plugin != nullptr) return;
            instance.displayPosition.store(clampUnit(value), std::memory_order_relaxed);
        } else if (port >= kPortFirstControl && port < kPortPosition) {
            const auto parameter = static_cast<int32_t>(port - kPortFirstControl);
            instance.params[parameter].store(normalizedFromPortValue(parameter, value), std::memory_order_relaxed);
        } else {
            return;
        }
    } else if (format == ui.eventTransfer && port == kPortNotify && ui.plugin == nullptr) {
        readPanelNews(ui, size, buffer);
    } else {
        return;
    }
    if (instance.editor != nullptr) instance.editor->repaintLater();
}

int idle(LV2UI_Handle handle)
{
    Lv2Ui& ui = *static_cast<Lv2Ui*>(handle);
    serveEditor(ui.instance());
    if (ui.plugin != nullptr)
        followPlugin(ui);
    else
        tellZoomChoice(ui);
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
