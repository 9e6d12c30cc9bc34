#pragma once
// One CLAP instance: the VST2 plug-in's own instance, driven through its
// header as a VST2 host drives it, with the host's extensions beside it.
// Parameters, programs, the state chunk, the look and the zoom all live on
// that one instance.

#include <atomic>
#include <cstdint>

#include "clap/ClapAbi.h"
#include "clap/ClapEditQueue.h"
#include "plugin/PluginInstance.h"

// Fixed forever: hosts keep it in their projects.
inline constexpr char kClapPluginId[] = "com.tamarok84dsp.tamarok84";

struct ClapPlugin {
    clap_plugin_t plugin{};
    const clap_host_t* host = nullptr;
    AEffect* effect = nullptr;  // owning: closed with effClose

    // The host's extensions, asked for in init; null where it has none.
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_gui_t* hostGui = nullptr;
    const clap_host_timer_support_t* hostTimers = nullptr;
    const clap_host_posix_fd_support_t* hostDescriptors = nullptr;
    const clap_host_thread_check_t* threadCheck = nullptr;
    const clap_host_state_t* hostState = nullptr;
    const clap_host_preset_load_t* hostPresetLoad = nullptr;

    bool active = false;
    std::atomic<bool> processing{ false };
    uint32_t maxFrames = 0;

    // The editor's edits, from the main thread to the next process or flush,
    // which hands them to the host as events.
    ClapEditQueue edits;

    // The GUI.
    bool guiCreated = false;
    clap_id timerId = kClapInvalidId;
    int descriptor = -1;  // the editor's X connection, while registered

    PluginInstance& instance() { return instanceOf(effect); }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    // False only where the host says this is not its main thread.
    bool onMainThread() const { return threadCheck == nullptr || threadCheck->is_main_thread(host); }
};

inline ClapPlugin& clapPluginOf(const clap_plugin_t* plugin)
{
    return *static_cast<ClapPlugin*>(plugin->plugin_data);
}

const clap_plugin_descriptor_t* clapDescriptor();
// A new instance for the host, not yet initialized; null when memory runs out.
const clap_plugin_t* createClapPlugin(const clap_host_t* host);

// The extensions, one file per group.
extern const clap_plugin_params_t kClapParams;
extern const clap_plugin_audio_ports_t kClapAudioPorts;
extern const clap_plugin_latency_t kClapLatency;
extern const clap_plugin_tail_t kClapTail;
extern const clap_plugin_state_t kClapState;
extern const clap_plugin_gui_t kClapGui;
extern const clap_plugin_timer_support_t kClapTimerSupport;
extern const clap_plugin_posix_fd_support_t kClapPosixFdSupport;
extern const clap_plugin_preset_load_t kClapPresetLoad;

int32_t processClap(ClapPlugin& plugin, const clap_process_t& process);
// Applies every event of the list at once, and hands the host the editor's
// edits waiting for it: a flush, with no audio.
void flushClapEvents(ClapPlugin& plugin, const clap_input_events_t* in, const clap_output_events_t* out);

// Applies one host event: a parameter value in plain units, as the LV2
// ports have them; anything else is passed over.
void applyClapEvent(ClapPlugin& plugin, const clap_event_header_t& event);
// Hands the waiting edits to the host's output list, in order.
void sendEditorEdits(ClapPlugin& plugin, const clap_output_events_t* out);

// The editor, opened in the host's window; the window system's share is one
// source per platform (ClapGuiWin32.cpp, ClapGuiX11.cpp).
extern const char* const kClapWindowApi;
// Whether the host offers what the editor needs on this platform.
bool hostServesGui(const ClapPlugin& plugin);
bool openClapEditor(ClapPlugin& plugin, const clap_window_t& parent);
void closeClapEditor(ClapPlugin& plugin);
void serveClapEditor(ClapPlugin& plugin);
