// init and deinit, counted: a host or two that share the module may each
// call them, as long as the calls balance; the factories are refused before
// the first init and after the last deinit.

#include "clap/ClapEntry.h"

#include <atomic>
#include <cstring>

#include "clap/ClapPlugin.h"
#include "clap/ClapPresets.h"

namespace {

std::atomic<int32_t> gInitCount{ 0 };

uint32_t CLAPCALL pluginCount(const clap_plugin_factory_t*)
{
    return 1;
}

const clap_plugin_descriptor_t* CLAPCALL pluginDescriptor(const clap_plugin_factory_t*, uint32_t index)
{
    return index == 0 ? clapDescriptor() : nullptr;
}

const clap_plugin_t* CLAPCALL createPlugin(const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId)
{
    if (host == nullptr || host->clap_version.major < 1 || pluginId == nullptr || std::strcmp(pluginId, kClapPluginId) != 0)
        return nullptr;
    return createClapPlugin(host);
}

const clap_plugin_factory_t kPluginFactory = { pluginCount, pluginDescriptor, createPlugin };

}  // namespace

bool CLAPCALL clapEntryInit(const char*)
{
    gInitCount.fetch_add(1);
    return true;
}

void CLAPCALL clapEntryDeinit()
{
    int32_t count = gInitCount.load();
    while (count > 0 && !gInitCount.compare_exchange_weak(count, count - 1)) {
    }
}

const void* CLAPCALL clapEntryFactory(const char* factoryId)
{
    if (factoryId == nullptr || gInitCount.load() <= 0) return nullptr;
    if (std::strcmp(factoryId, kClapPluginFactoryId) == 0) return &kPluginFactory;
    if (std::strcmp(factoryId, kClapPresetDiscoveryFactoryId) == 0 ||
        std::strcmp(factoryId, kClapPresetDiscoveryFactoryIdCompat) == 0)
        return clapPresetDiscoveryFactory();
    return nullptr;
}
