#pragma once
// A small LV2 host for the UI's tests: it loads tamarok84_ui.so from the
// bundle, hands it a window of its own as parent, a URID map, the touch and
// resize features and, where a test asks, the plug-in's instance, and
// records every port write and touch. The UI does its work in the host's
// calls, so the test calls idle itself, as a host's UI thread would.

#include "tests/editor/EditorHarnessX11.h"

#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <string>
#include <vector>

#include "lv2/Lv2Ports.h"

struct PortWrite {
    uint32_t port;
    uint32_t format;
    std::vector<uint8_t> bytes;

    float value() const
    {
        float v = 0.0f;
        if (bytes.size() == sizeof v) std::memcpy(&v, bytes.data(), sizeof v);
        return v;
    }
};

struct Touch {
    uint32_t port;
    bool grabbed;
};

// The host's own record of what the UI did, in order: a touch or a write.
struct UiEvent {
    enum Kind { write, touch } kind = write;
    uint32_t port = 0;
    bool grabbed = false;   // touch
    float value = 0.0f;     // control-port write
    uint32_t format = 0;    // write
    std::vector<uint8_t> bytes;  // write
};

struct UriTable {
    std::vector<std::string> uris;
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& table = *static_cast<UriTable*>(handle);
        for (size_t i = 0; i < table.uris.size(); ++i)
            if (table.uris[i] == uri) return static_cast<LV2_URID>(i + 1);
        table.uris.emplace_back(uri);
        return static_cast<LV2_URID>(table.uris.size());
    }
};

// One map for the whole program, as a host has: the UI and the plug-in
// beside it must agree on every URID.
inline LV2_URID_Map& hostUridMap()
{
    static UriTable table;
    static LV2_URID_Map map{ &table, UriTable::map };
    return map;
}

struct UiLibrary {
    void* handle = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;

    UiLibrary()
    {
        handle = dlopen(TAMAROK_LV2_BUNDLE_DIR "/tamarok84_ui.so", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return;
        using Entry = const LV2UI_Descriptor* (*)(uint32_t);
        const auto entry = reinterpret_cast<Entry>(dlsym(handle, "lv2ui_descriptor"));
        if (entry != nullptr) descriptor = entry(0);
    }
    ~UiLibrary()
    {
        if (handle != nullptr) dlclose(handle);
    }
};

inline UiLibrary& uiLibrary()
{
    static UiLibrary library;
    return library;
}

// Which features the host offers; a test leaves some out.
struct Offer {
    bool parent = true;
    bool map = true;
    bool touch = true;
    bool resize = true;
    float scaleFactor = 0.0f;  // the host's ui:scaleFactor option; 0: none given
    void* instance = nullptr;  // the plug-in's instance (instance access); null: not given
};

struct UiSession {
    // Room for the panel at 200%.
    HostWindow host{ 10, 10, 1900, 1200 };
    LV2_URID_Map& map = hostUridMap();
    LV2UI_Touch touchFeature{ this, recordTouch };
    LV2UI_Resize resizeFeature{ this, recordResize };
    std::vector<UiEvent> events;
    int resizedWidth = 0, resizedHeight = 0;
    bool refuseResize = false;
    LV2UI_Handle ui = nullptr;
    LV2UI_Widget widget = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;

    explicit UiSession(Offer offer = {}, const char* pluginUri = TAMAROK_LV2_URI)
    {
        const LV2UI_Descriptor* descriptor = uiLibrary().descriptor;
        if (descriptor == nullptr) {
            ADD_FAILURE() << "no lv2ui_descriptor: " << dlerror();
            return;
        }
        const LV2_Feature parentFeature{ LV2_UI__parent, windowPointer(host.window) };
        const LV2_Feature mapFeature{ LV2_URID__map, &map };
        const LV2_Feature touch{ LV2_UI__touch, &touchFeature };
        const LV2_Feature resize{ LV2_UI__resize, &resizeFeature };
        const LV2_Feature idle{ LV2_UI__idleInterface, nullptr };
        const LV2_Feature instanceAccess{ LV2_INSTANCE_ACCESS_URI, offer.instance };
        const float scaleFactor = offer.scaleFactor;
        const LV2_Options_Option options[] = {
            { LV2_OPTIONS_INSTANCE, 0, urid(LV2_UI__scaleFactor), sizeof(float), urid(LV2_ATOM__Float), &scaleFactor },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        const LV2_Feature optionsFeature{ LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options) };
        std::vector<const LV2_Feature*> features{ &idle };
        if (offer.parent) features.push_back(&parentFeature);
        if (offer.map) features.push_back(&mapFeature);
        if (offer.touch) features.push_back(&touch);
        if (offer.resize) features.push_back(&resize);
        if (offer.scaleFactor > 0.0f) features.push_back(&optionsFeature);
        if (offer.instance != nullptr) features.push_back(&instanceAccess);
        features.push_back(nullptr);
        ui = descriptor->instantiate(descriptor, pluginUri, TAMAROK_LV2_BUNDLE_DIR "/", recordWrite, this, &widget,
                                     features.data());
        if (ui == nullptr) return;
        idleInterface = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        waitForFirstPaint();
    }
    UiSession(const UiSession&) = delete;
    UiSession& operator=(const UiSession&) = delete;
    ~UiSession()
    {
        XTestFakeButtonEvent(testDisplay(), Button1, False, CurrentTime);
        XSync(testDisplay(), False);
        if (ui != nullptr) uiLibrary().descriptor->cleanup(ui);
    }

    static void recordWrite(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        auto& session = *static_cast<UiSession*>(controller);
        UiEvent event;
        event.kind = UiEvent::write;
        event.port = port;
        event.format = format;
        event.bytes.assign(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + size);
        if (format == 0 && size == sizeof(float)) std::memcpy(&event.value, buffer, sizeof(float));
        session.events.push_back(std::move(event));
    }
    static void recordTouch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
    {
        UiEvent event;
        event.kind = UiEvent::touch;
        event.port = port;
        event.grabbed = grabbed;
        static_cast<UiSession*>(handle)->events.push_back(std::move(event));
    }
    static int recordResize(LV2UI_Feature_Handle handle, int width, int height)
    {
        auto& session = *static_cast<UiSession*>(handle);
        if (session.refuseResize) return 1;
        session.resizedWidth = width;
        session.resizedHeight = height;
        return 0;
    }

    Window editorWindow() const { return static_cast<Window>(reinterpret_cast<uintptr_t>(widget)); }
    int editorWidth() const
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(testDisplay(), editorWindow(), &attributes) != 0 ? attributes.width : 0;
    }
    LV2_URID urid(const char* uri) { return map.map(map.handle, uri); }

    // The host's UI thread at work for a while: idle every few milliseconds.
    void serve(int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        do {
            if (idleInterface != nullptr) idleInterface->idle(ui);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (std::chrono::steady_clock::now() < end);
    }
    void waitForFirstPaint()
    {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            serve(10);
            XImage* pixel = XGetImage(testDisplay(), editorWindow(), 300, 175, 1, 1, AllPlanes, ZPixmap);
            const unsigned long value = pixel != nullptr ? XGetPixel(pixel, 0, 0) : 0;
            if (pixel != nullptr) XDestroyImage(pixel);
            if ((value & 0xFFFFFFu) != 0) return;
        }
        ADD_FAILURE() << "the UI never painted";
    }

    void portEvent(uint32_t port, float value)
    {
        uiLibrary().descriptor->port_event(ui, port, sizeof value, 0, &value);
    }
    void atomEvent(uint32_t port, const LV2_Atom* atom)
    {
        uiLibrary().descriptor->port_event(ui, port, lv2_atom_total_size(atom), urid(LV2_ATOM__eventTransfer), atom);
    }

    // XTest events at client pixels of the UI, each followed by enough
    // idle calls for the UI to read it.
    void moveTo(int x, int y)
    {
        XTestFakeMotionEvent(testDisplay(), DefaultScreen(testDisplay()), host.left + x, host.top + y, CurrentTime);
        XSync(testDisplay(), False);
        serve(30);
    }
    void button(bool down, unsigned int which = Button1)
    {
        XTestFakeButtonEvent(testDisplay(), which, down ? True : False, CurrentTime);
        XSync(testDisplay(), False);
        serve(30);
    }
    void click(int x, int y, unsigned int which = Button1)
    {
        moveTo(x, y);
        button(true, which);
        button(false, which);
    }

    std::vector<UiEvent> takeEvents()
    {
        std::vector<UiEvent> taken;
        taken.swap(events);
        return taken;
    }
    Picture picture()
    {
        serve(250);  // past the next tick of the repaint timer
        return capture(editorWindow());
    }
};
