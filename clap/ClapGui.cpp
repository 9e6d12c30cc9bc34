// The gui extension, the same on every platform: the VST2 plug-in's own
// editor, embedded in the host's window, at the instance's look and zoom.
// Floating windows are not offered.

#include <cstring>

#include "clap/ClapPlugin.h"

namespace {

bool isOurApi(const char* api, bool floating)
{
    return !floating && api != nullptr && std::strcmp(api, kClapWindowApi) == 0;
}

bool CLAPCALL isApiSupported(const clap_plugin_t* plugin, const char* api, bool floating)
{
    return isOurApi(api, floating) && hostServesGui(clapPluginOf(plugin));
}

bool CLAPCALL preferredApi(const clap_plugin_t*, const char** api, bool* floating)
{
    if (api == nullptr || floating == nullptr) return false;
    *api = kClapWindowApi;
    *floating = false;
    return true;
}

bool CLAPCALL create(const clap_plugin_t* clapPlugin, const char* api, bool floating)
{
    ClapPlugin& plugin = clapPluginOf(clapPlugin);
    if (!plugin.onMainThread() || plugin.guiCreated || !isOurApi(api, floating) || !hostServesGui(plugin)) return false;
    plugin.guiCreated = true;
    return true;
}

void CLAPCALL destroy(const clap_plugin_t* clapPlugin)
{
    ClapPlugin& plugin = clapPluginOf(clapPlugin);
    if (!plugin.onMainThread()) return;
    closeClapEditor(plugin);
    plugin.guiCreated = false;
}

// The host's scale, under the VST2 plug-in's own rules: over the display's,
// under the user's choice from the editor's menu.
bool CLAPCALL setScale(const clap_plugin_t* clapPlugin, double scale)
{
    constexpr int32_t kContentScaleIndex = fourCharCode('P', 'r', 'e', 'S');
    constexpr intptr_t kContentScaleValue = fourCharCode('A', 'e', 'C', 's');
    ClapPlugin& plugin = clapPluginOf(clapPlugin);
    return plugin.dispatch(effVendorSpecific, kContentScaleIndex, kContentScaleValue, nullptr, static_cast<float>(scale)) != 0;
}

// The size the editor has, or would open at now.
bool CLAPCALL getSize(const clap_plugin_t* clapPlugin, uint32_t* width, uint32_t* height)
{
    ERect* rect = nullptr;
    if (width == nullptr || height == nullptr || clapPluginOf(clapPlugin).dispatch(effEditGetRect, 0, 0, &rect) == 0 ||
        rect == nullptr)
        return false;
    *width = static_cast<uint32_t>(rect->right - rect->left);
    *height = static_cast<uint32_t>(rect->bottom - rect->top);
    return true;
}

bool CLAPCALL canResize(const clap_plugin_t*)
{
    return false;
}

bool CLAPCALL resizeHints(const clap_plugin_t*, clap_gui_resize_hints_t*)
{
    return false;
}

// The editor sets its own size; a host's is taken only when it is that size.
bool CLAPCALL adjustSize(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height)
{
    return getSize(plugin, width, height);
}

bool CLAPCALL setSize(const clap_plugin_t* plugin, uint32_t width, uint32_t height)
{
    uint32_t ourWidth = 0, ourHeight = 0;
    return getSize(plugin, &ourWidth, &ourHeight) && width == ourWidth && height == ourHeight;
}

bool CLAPCALL setParent(const clap_plugin_t* clapPlugin, const clap_window_t* window)
{
    ClapPlugin& plugin = clapPluginOf(clapPlugin);
    if (!plugin.onMainThread() || !plugin.guiCreated || window == nullptr || !isOurApi(window->api, false)) return false;
    return openClapEditor(plugin, *window);
}

bool CLAPCALL setTransient(const clap_plugin_t*, const clap_window_t*)
{
    return false;
}

void CLAPCALL suggestTitle(const clap_plugin_t*, const char*) {}

// The embedded window shows and hides with the host's.
bool CLAPCALL show(const clap_plugin_t* plugin)
{
    return clapPluginOf(plugin).guiCreated;
}

bool CLAPCALL hide(const clap_plugin_t* plugin)
{
    return clapPluginOf(plugin).guiCreated;
}

void CLAPCALL onTimer(const clap_plugin_t* clapPlugin, clap_id timerId)
{
    ClapPlugin& plugin = clapPluginOf(clapPlugin);
    if (timerId == plugin.timerId) serveClapEditor(plugin);
}

void CLAPCALL onDescriptor(const clap_plugin_t* clapPlugin, int descriptor, uint32_t)
{
    ClapPlugin& plugin = clapPluginOf(clapPlugin);
    if (descriptor == plugin.descriptor) serveClapEditor(plugin);
}

}  // namespace

const clap_plugin_gui_t kClapGui = {
    isApiSupported,
    preferredApi,
    create,
    destroy,
    setScale,
    getSize,
    canResize,
    resizeHints,
    adjustSize,
    setSize,
    setParent,
    setTransient,
    suggestTitle,
    show,
    hide,
};

const clap_plugin_timer_support_t kClapTimerSupport = { onTimer };
const clap_plugin_posix_fd_support_t kClapPosixFdSupport = { onDescriptor };
