// The five factory programs as presets: the preset-load extension loads one
// by name, and the preset-discovery factory lists them, as presets inside
// the plug-in, for a host's own browser.

#include <cstring>
#include <new>

#include "clap/ClapPlugin.h"
#include "clap/ClapPresets.h"
#include "plugin/Programs.h"

namespace {

int32_t programNamed(const char* name)
{
    for (int32_t p = 0; name != nullptr && p < kProgramCount; ++p)
        if (std::strcmp(name, kProgramNames[p]) == 0) return p;
    return -1;
}

// Loading a preset always sets its values, the current program's too.
bool CLAPCALL fromLocation(const clap_plugin_t* clapPlugin, uint32_t kind, const char* location, const char* loadKey)
{
    ClapPlugin& plugin = clapPluginOf(clapPlugin);
    if (!plugin.onMainThread()) return false;
    const int32_t program = kind == kClapPresetDiscoveryLocationPlugin && location == nullptr ? programNamed(loadKey) : -1;
    if (program < 0) {
        if (plugin.hostPresetLoad != nullptr)
            plugin.hostPresetLoad->on_error(plugin.host, kind, location, loadKey, 0, "no such factory program");
        return false;
    }
    selectFactoryProgram(plugin.instance(), program);
    if (plugin.hostParams != nullptr) plugin.hostParams->rescan(plugin.host, kClapParamRescanValues);
    if (plugin.hostPresetLoad != nullptr) plugin.hostPresetLoad->loaded(plugin.host, kind, location, loadKey);
    return true;
}

const clap_preset_discovery_provider_descriptor_t kProviderDescriptor = {
    kClapVersion,
    kClapPresetProviderId,
    "Tamarok84 factory programs",
    "Tamarok84 DSP",
};

bool CLAPCALL providerInit(const clap_preset_discovery_provider_t* provider)
{
    const auto* indexer = static_cast<const clap_preset_discovery_indexer_t*>(provider->provider_data);
    const clap_preset_discovery_location_t location = {
        kClapPresetDiscoveryIsFactoryContent, "Factory programs", kClapPresetDiscoveryLocationPlugin, nullptr,
    };
    return indexer->declare_location(indexer, &location);
}

void CLAPCALL providerDestroy(const clap_preset_discovery_provider_t* provider)
{
    delete provider;
}

bool CLAPCALL providerMetadata(const clap_preset_discovery_provider_t*, uint32_t kind, const char* location,
                               const clap_preset_discovery_metadata_receiver_t* receiver)
{
    if (receiver == nullptr || kind != kClapPresetDiscoveryLocationPlugin || location != nullptr) return false;
    const clap_universal_plugin_id_t pluginId = { "clap", kClapPluginId };
    for (int32_t p = 0; p < kProgramCount; ++p) {
        if (!receiver->begin_preset(receiver, kProgramNames[p], kProgramNames[p])) break;
        receiver->add_plugin_id(receiver, &pluginId);
        receiver->set_flags(receiver, kClapPresetDiscoveryIsFactoryContent);
        receiver->add_creator(receiver, "Tamarok84 DSP");
    }
    return true;
}

const void* CLAPCALL providerExtension(const clap_preset_discovery_provider_t*, const char*)
{
    return nullptr;
}

uint32_t CLAPCALL providerCount(const clap_preset_discovery_factory_t*)
{
    return 1;
}

const clap_preset_discovery_provider_descriptor_t* CLAPCALL providerDescriptor(const clap_preset_discovery_factory_t*,
                                                                              uint32_t index)
{
    return index == 0 ? &kProviderDescriptor : nullptr;
}

const clap_preset_discovery_provider_t* CLAPCALL createProvider(const clap_preset_discovery_factory_t*,
                                                               const clap_preset_discovery_indexer_t* indexer,
                                                               const char* providerId)
{
    if (indexer == nullptr || providerId == nullptr || std::strcmp(providerId, kClapPresetProviderId) != 0) return nullptr;
    return new (std::nothrow) clap_preset_discovery_provider_t{
        &kProviderDescriptor, const_cast<clap_preset_discovery_indexer_t*>(indexer), providerInit, providerDestroy,
        providerMetadata, providerExtension,
    };
}

const clap_preset_discovery_factory_t kDiscoveryFactory = { providerCount, providerDescriptor, createProvider };

}  // namespace

const clap_plugin_preset_load_t kClapPresetLoad = { fromLocation };

const clap_preset_discovery_factory_t* clapPresetDiscoveryFactory()
{
    return &kDiscoveryFactory;
}
