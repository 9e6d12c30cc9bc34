#pragma once
// The plug-in a UI test opens its UI on: tamarok84.so from the bundle,
// loaded as a host loads it, every port on a buffer of the test's own, and
// the host's two jobs between plug-in and UI done by hand: the UI's messages
// into the control port before a run, the notify port's out to the UI after.
// The saved state goes through the plug-in's state interface.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cstring>
#include <optional>
#include <vector>

#include "lv2/Lv2Ports.h"
#include "tests/lv2ui/Lv2UiHost.h"

struct Lv2PluginLibrary {
    void* handle = nullptr;
    const LV2_Descriptor* descriptor = nullptr;

    Lv2PluginLibrary()
    {
        handle = dlopen(TAMAROK_LV2_BUNDLE_DIR "/tamarok84.so", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return;
        using Entry = const LV2_Descriptor* (*)(uint32_t);
        const auto entry = reinterpret_cast<Entry>(dlsym(handle, "lv2_descriptor"));
        if (entry != nullptr) descriptor = entry(0);
    }
    ~Lv2PluginLibrary()
    {
        if (handle != nullptr) dlclose(handle);
    }
};

inline Lv2PluginLibrary& lv2PluginLibrary()
{
    static Lv2PluginLibrary library;
    return library;
}

struct PluginBesideUi {
    static constexpr uint32_t kAtomBufferBytes = 4096;
    static constexpr uint32_t kBlockFrames = 512;

    LV2_Handle handle = nullptr;
    float controls[kParameterCount] = {};
    float position = 0.0f;
    float audio[4][kBlockFrames] = {};
    alignas(LV2_Atom_Event) uint8_t controlBuffer[kAtomBufferBytes] = {};
    alignas(LV2_Atom_Event) uint8_t notifyBuffer[kAtomBufferBytes] = {};
    std::vector<std::vector<uint8_t>> news;  // notify-port atoms not yet given to a UI
    bool active = false;

    PluginBesideUi()
    {
        const LV2_Descriptor* descriptor = lv2PluginLibrary().descriptor;
        if (descriptor == nullptr) {
            ADD_FAILURE() << "no lv2_descriptor: " << dlerror();
            return;
        }
        const LV2_Feature mapFeature{ LV2_URID__map, &hostUridMap() };
        const LV2_Feature* features[] = { &mapFeature, nullptr };
        handle = descriptor->instantiate(descriptor, 48000.0, TAMAROK_LV2_BUNDLE_DIR "/", features);
        if (handle == nullptr) return;
        for (int32_t i = 0; i < kParameterCount; ++i) {
            controls[i] = portValueFromNormalized(i, kParameterInfo[i].defaultValue);
            descriptor->connect_port(handle, controlPortOf(i), &controls[i]);
        }
        for (uint32_t c = 0; c < 4; ++c) descriptor->connect_port(handle, kPortInputLeft + c, audio[c]);
        descriptor->connect_port(handle, kPortPosition, &position);
        descriptor->connect_port(handle, kPortControl, controlBuffer);
        descriptor->connect_port(handle, kPortNotify, notifyBuffer);
        clearControlSequence();
    }
    PluginBesideUi(const PluginBesideUi&) = delete;
    PluginBesideUi& operator=(const PluginBesideUi&) = delete;
    ~PluginBesideUi()
    {
        if (handle == nullptr) return;
        if (active) lv2PluginLibrary().descriptor->deactivate(handle);
        lv2PluginLibrary().descriptor->cleanup(handle);
    }

    LV2_URID urid(const char* uri) { return hostUridMap().map(hostUridMap().handle, uri); }

    void clearControlSequence()
    {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(controlBuffer);
        sequence->atom = { sizeof(LV2_Atom_Sequence_Body), urid(LV2_ATOM__Sequence) };
        sequence->body = { 0, 0 };
    }

    void activate()
    {
        lv2PluginLibrary().descriptor->activate(handle);
        active = true;
    }

    // Runs blocks of silence: the control port carries what the UI sent
    // since the last run, and the notify port's atoms wait for a UI.
    void run(int blocks = 1)
    {
        for (int b = 0; b < blocks; ++b) {
            auto* notify = reinterpret_cast<LV2_Atom*>(notifyBuffer);
            *notify = { kAtomBufferBytes - static_cast<uint32_t>(sizeof(LV2_Atom)), urid(LV2_ATOM__Chunk) };
            lv2PluginLibrary().descriptor->run(handle, kBlockFrames);
            clearControlSequence();
            const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(notifyBuffer);
            LV2_ATOM_SEQUENCE_FOREACH(sequence, event)
            {
                const auto* bytes = reinterpret_cast<const uint8_t*>(&event->body);
                news.emplace_back(bytes, bytes + lv2_atom_total_size(&event->body));
            }
        }
    }

    // The UI's writes to the control port, queued for the next run; the
    // session's other events stay.
    void takeMessagesFrom(UiSession& session)
    {
        const LV2_URID eventTransfer = urid(LV2_ATOM__eventTransfer);
        std::vector<UiEvent> kept;
        for (UiEvent& event : session.takeEvents()) {
            if (event.kind != UiEvent::write || event.port != kPortControl || event.format != eventTransfer) {
                kept.push_back(std::move(event));
                continue;
            }
            alignas(LV2_Atom_Event) uint8_t bytes[sizeof(LV2_Atom_Event) + 256] = {};
            ASSERT_LE(event.bytes.size(), 256u);
            auto* e = reinterpret_cast<LV2_Atom_Event*>(bytes);
            std::memcpy(&e->body, event.bytes.data(), event.bytes.size());
            ASSERT_NE(lv2_atom_sequence_append_event(reinterpret_cast<LV2_Atom_Sequence*>(controlBuffer),
                                                     kAtomBufferBytes - sizeof(LV2_Atom), e),
                      nullptr);
        }
        session.events = std::move(kept);
    }

    // The notify port's atoms, as port events to the UI.
    void giveNewsTo(UiSession& session)
    {
        for (const std::vector<uint8_t>& atom : news)
            session.atomEvent(kPortNotify, reinterpret_cast<const LV2_Atom*>(atom.data()));
        news.clear();
    }

    // Every control port's value and the position, as a host tells a UI it
    // opens; the position as given, since a host may hold a stale one.
    void tellPorts(UiSession& session, float positionShown)
    {
        for (int32_t i = 0; i < kParameterCount; ++i) session.portEvent(controlPortOf(i), controls[i]);
        session.portEvent(kPortPosition, positionShown);
    }

    const LV2_State_Interface* state() const
    {
        return static_cast<const LV2_State_Interface*>(lv2PluginLibrary().descriptor->extension_data(LV2_STATE__interface));
    }

    // The look as the plug-in saves it; nullopt when it saves none.
    std::optional<int32_t> savedAppearance()
    {
        struct Found {
            LV2_URID key;
            LV2_URID atomInt;
            std::optional<int32_t> value;
        } found{ urid(TAMAROK_LV2_APPEARANCE_URI), urid(LV2_ATOM__Int), std::nullopt };
        auto store = [](LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t) {
            auto& f = *static_cast<Found*>(h);
            if (key == f.key && type == f.atomInt && size == sizeof(int32_t)) {
                int32_t v = 0;
                std::memcpy(&v, value, sizeof v);
                f.value = v;
            }
            return LV2_STATE_SUCCESS;
        };
        const LV2_Feature mapFeature{ LV2_URID__map, &hostUridMap() };
        const LV2_Feature* features[] = { &mapFeature, nullptr };
        EXPECT_EQ(state()->save(handle, store, &found, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features), LV2_STATE_SUCCESS);
        return found.value;
    }

    // A saved project's look, restored as a host restores it.
    void restoreAppearance(int32_t appearance)
    {
        struct Saved {
            LV2_URID key;
            LV2_URID atomInt;
            int32_t value;
        } saved{ urid(TAMAROK_LV2_APPEARANCE_URI), urid(LV2_ATOM__Int), appearance };
        auto retrieve = [](LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
            const auto& s = *static_cast<const Saved*>(h);
            if (key != s.key) return nullptr;
            *size = sizeof s.value;
            *type = s.atomInt;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return &s.value;
        };
        const LV2_Feature mapFeature{ LV2_URID__map, &hostUridMap() };
        const LV2_Feature* features[] = { &mapFeature, nullptr };
        EXPECT_EQ(state()->restore(handle, retrieve, &saved, 0, features), LV2_STATE_SUCCESS);
    }
};
