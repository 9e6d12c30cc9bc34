// The editor on Linux: a child of the host's X11 window with no thread of
// its own. The host serves it on its main thread, when the editor's X
// connection has news and on a timer, so every call the editor makes to the
// host comes from that thread. A host without timers and descriptors gets
// no editor.

#include "clap/ClapPlugin.h"
#include "editor/EditorServedByHost.h"

namespace {

// Often enough for the editor's repaint period and a smooth meter.
constexpr uint32_t kServePeriodMs = 20;

}  // namespace

const char* const kClapWindowApi = kClapWindowApiX11;

bool hostServesGui(const ClapPlugin& plugin)
{
    return plugin.hostTimers != nullptr && plugin.hostDescriptors != nullptr;
}

bool openClapEditor(ClapPlugin& plugin, const clap_window_t& parent)
{
    if (!hostServesGui(plugin) || parent.x11 == 0) return false;
    closeClapEditor(plugin);
    PluginInstance& instance = plugin.instance();
    if (!openEditorServedByHost(instance, reinterpret_cast<void*>(static_cast<uintptr_t>(parent.x11)))) return false;
    const int descriptor = editorEventDescriptor(instance);
    clap_id timer = kClapInvalidId;
    if (!plugin.hostDescriptors->register_fd(plugin.host, descriptor, kClapPosixFdRead | kClapPosixFdError)) {
        instance.closeEditor();
        return false;
    }
    plugin.descriptor = descriptor;
    if (!plugin.hostTimers->register_timer(plugin.host, kServePeriodMs, &timer)) {
        closeClapEditor(plugin);
        return false;
    }
    plugin.timerId = timer;
    return true;
}

void closeClapEditor(ClapPlugin& plugin)
{
    if (plugin.timerId != kClapInvalidId && plugin.hostTimers != nullptr)
        plugin.hostTimers->unregister_timer(plugin.host, plugin.timerId);
    plugin.timerId = kClapInvalidId;
    if (plugin.descriptor >= 0 && plugin.hostDescriptors != nullptr)
        plugin.hostDescriptors->unregister_fd(plugin.host, plugin.descriptor);
    plugin.descriptor = -1;
    plugin.instance().closeEditor();
}

void serveClapEditor(ClapPlugin& plugin)
{
    serveEditor(plugin.instance());
}
