// The instance's life: creation, the host's extensions, activation and
// processing switched on and off, and the VST2 host callback through which
// its editor reaches the CLAP host.

#include "clap/ClapPlugin.h"

#include <cmath>
#include <cstring>
#include <new>

#include "plugin/ProductVersion.h"

namespace {

const char* const kFeatures[] = { "audio-effect", "filter", "stereo", nullptr };

const clap_plugin_descriptor_t kDescriptor = {
    kClapVersion,
    kClapPluginId,
    "Tamarok84",
    "Tamarok84 DSP",
    "",
    "",
    "",
    TAMAROK_VERSION_TEXT,
    "An LFO-swept resonant band-pass filter: the who-who effect",
    kFeatures,
};

const void* hostExtension(const clap_host_t* host, const char* id)
{
    return host->get_extension != nullptr ? host->get_extension(host, id) : nullptr;
}

// The editor's edits as CLAP events: a gesture's begin, each value in plain
// units, its end; the host hears them at the next process call, or, when it
// is not processing, at the flush the plug-in asks for.
void queueEdit(ClapPlugin& plugin, ClapEdit edit)
{
    plugin.edits.push(edit);
    if (!plugin.processing.load() && plugin.hostParams != nullptr) plugin.hostParams->request_flush(plugin.host);
}

intptr_t VSTCALLBACK answerInstance(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void*, float)
{
    if (opcode == audioMasterVersion) return 2400;
    if (effect == nullptr || effect->user == nullptr) return 0;
    ClapPlugin& plugin = *static_cast<ClapPlugin*>(effect->user);
    switch (opcode) {
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
        if (!isParameterIndex(index)) return 0;
        queueEdit(plugin, { opcode == audioMasterBeginEdit ? ClapEdit::begin : ClapEdit::end, static_cast<uint32_t>(index), 0.0 });
        return 1;
    case audioMasterAutomate: {
        if (!isParameterIndex(index)) return 0;
        // The editor has just stored the value it means, at full precision.
        const double stored = plugin.instance().params[index].load(std::memory_order_relaxed);
        queueEdit(plugin, { ClapEdit::value, static_cast<uint32_t>(index), plainFromNormalized(index, stored) });
        return 1;
    }
    case audioMasterUpdateDisplay:
        // A new appearance: the project has changed, its next save keeps it.
        if (plugin.hostState != nullptr) plugin.hostState->mark_dirty(plugin.host);
        return 1;
    case audioMasterSizeWindow:
        if (plugin.hostGui == nullptr || index <= 0 || value <= 0) return 0;
        return plugin.hostGui->request_resize(plugin.host, static_cast<uint32_t>(index), static_cast<uint32_t>(value)) ? 1 : 0;
    default: return 0;
    }
}

bool CLAPCALL init(const clap_plugin_t* clapPlugin)
{
    ClapPlugin& plugin = clapPluginOf(clapPlugin);
    const clap_host_t* host = plugin.host;
    plugin.hostParams = static_cast<const clap_host_params_t*>(hostExtension(host, kClapExtParams));
    plugin.hostGui = static_cast<const clap_host_gui_t*>(hostExtension(host, kClapExtGui));
    plugin.hostTimers = static_cast<const clap_host_timer_support_t*>(hostExtension(host, kClapExtTimerSupport));
    plugin.hostDescriptors = static_cast<const clap_host_posix_fd_support_t*>(hostExtension(host, kClapExtPosixFdSupport));
    plugin.threadCheck = static_cast<const clap_host_thread_check_t*>(hostExtension(host, kClapExtThreadCheck));
    plugin.hostState = static_cast<const clap_host_state_t*>(hostExtension(host, kClapExtState));
    plugin.hostPresetLoad = static_cast<const clap_host_preset_load_t*>(hostExtension(host, kClapExtPresetLoad));
    if (plugin.hostPresetLoad == nullptr)
        plugin.hostPresetLoad = static_cast<const clap_host_preset_load_t*>(hostExtension(host, kClapExtPresetLoadCompat));
    return true;
}

void CLAPCALL destroy(const clap_plugin_t* clapPlugin)
{
    ClapPlugin* plugin = &clapPluginOf(clapPlugin);
    closeClapEditor(*plugin);
    plugin->dispatch(effClose);
    delete plugin;
}

// The rates the VST2 plug-in takes, passed as it gets them; it keeps its old
// rate when it refuses one, and activation fails then.
bool CLAPCALL activate(const clap_plugin_t* clapPlugin, double sampleRate, uint32_t, uint32_t maxFrames)
{
    ClapPlugin& plugin = clapPluginOf(clapPlugin);
    if (plugin.active || !plugin.onMainThread() || !(std::isfinite(sampleRate) && sampleRate > 0.0)) return false;
    const auto rate = static_cast<float>(sampleRate);
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    if (plugin.instance().hostSampleRate != static_cast<double>(rate)) return false;
    plugin.maxFrames = maxFrames;
    plugin.dispatch(effMainsChanged, 0, 1);
    plugin.active = true;
    return true;
}

void CLAPCALL deactivate(const clap_plugin_t* clapPlugin)
{
    ClapPlugin& plugin = clapPluginOf(clapPlugin);
    if (!plugin.active || !plugin.onMainThread()) return;
    plugin.dispatch(effMainsChanged, 0, 0);
    plugin.active = false;
}

// As the VST2 plug-in starts and stops processing: the voice starts afresh
// on the values set before.
bool CLAPCALL startProcessing(const clap_plugin_t* clapPlugin)
{
    ClapPlugin& plugin = clapPluginOf(clapPlugin);
    if (!plugin.active) return false;
    plugin.dispatch(effStartProcess);
    plugin.processing.store(true);
    return true;
}

void CLAPCALL stopProcessing(const clap_plugin_t* clapPlugin)
{
    ClapPlugin& plugin = clapPluginOf(clapPlugin);
    if (!plugin.processing.exchange(false)) return;
    plugin.dispatch(effStopProcess);
}

// The voice's state cleared, the parameters kept.
void CLAPCALL reset(const clap_plugin_t* clapPlugin)
{
    ClapPlugin& plugin = clapPluginOf(clapPlugin);
    if (plugin.active) plugin.dispatch(effStartProcess);
}

int32_t CLAPCALL process(const clap_plugin_t* clapPlugin, const clap_process_t* process)
{
    ClapPlugin& plugin = clapPluginOf(clapPlugin);
    if (process == nullptr || !plugin.active) return kClapProcessError;
    return processClap(plugin, *process);
}

const void* CLAPCALL getExtension(const clap_plugin_t*, const char* id)
{
    if (id == nullptr) return nullptr;
    const struct {
        const char* id;
        const void* extension;
    } extensions[] = {
        { kClapExtParams, &kClapParams },
        { kClapExtAudioPorts, &kClapAudioPorts },
        { kClapExtLatency, &kClapLatency },
        { kClapExtTail, &kClapTail },
        { kClapExtState, &kClapState },
        { kClapExtGui, &kClapGui },
        { kClapExtTimerSupport, &kClapTimerSupport },
        { kClapExtPosixFdSupport, &kClapPosixFdSupport },
        { kClapExtPresetLoad, &kClapPresetLoad },
        { kClapExtPresetLoadCompat, &kClapPresetLoad },
    };
    for (const auto& extension : extensions)
        if (std::strcmp(id, extension.id) == 0) return extension.extension;
    return nullptr;
}

void CLAPCALL onMainThread(const clap_plugin_t*) {}

}  // namespace

const clap_plugin_descriptor_t* clapDescriptor()
{
    return &kDescriptor;
}

const clap_plugin_t* createClapPlugin(const clap_host_t* host)
{
    if (host == nullptr) return nullptr;
    auto* plugin = new (std::nothrow) ClapPlugin;
    if (plugin == nullptr) return nullptr;
    plugin->effect = createPluginInstance(answerInstance);
    if (plugin->effect == nullptr) {
        delete plugin;
        return nullptr;
    }
    plugin->effect->user = plugin;
    plugin->dispatch(effOpen);
    plugin->host = host;
    plugin->plugin = { &kDescriptor, plugin, init, destroy, activate, deactivate, startProcessing, stopProcessing,
                       reset, process, getExtension, onMainThread };
    return &plugin->plugin;
}
