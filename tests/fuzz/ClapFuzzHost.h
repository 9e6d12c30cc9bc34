#pragma once
// A CLAP instance for the fuzz targets, made through the module's own
// exported entry as a host makes it, for a host that offers no extensions;
// destroyed when the input is done.

#include <cstdlib>

#include "clap/ClapAbi.h"

extern "C" const clap_plugin_entry_t clap_entry;

inline const void* CLAPCALL noFuzzHostExtension(const clap_host_t*, const char*)
{
    return nullptr;
}

inline void CLAPCALL noFuzzHostRequest(const clap_host_t*) {}

struct FuzzClapInstance {
    clap_host_t host = { kClapVersion, nullptr, "fuzzer", "", "", "1",
                         noFuzzHostExtension, noFuzzHostRequest, noFuzzHostRequest, noFuzzHostRequest };
    const clap_plugin_t* plugin = nullptr;

    FuzzClapInstance()
    {
        if (!clap_entry.init("")) std::abort();
        const auto* factory = static_cast<const clap_plugin_factory_t*>(clap_entry.get_factory(kClapPluginFactoryId));
        plugin = factory != nullptr ? factory->create_plugin(factory, &host, "com.tamarok84dsp.tamarok84") : nullptr;
        if (plugin == nullptr || !plugin->init(plugin)) std::abort();
    }
    FuzzClapInstance(const FuzzClapInstance&) = delete;
    FuzzClapInstance& operator=(const FuzzClapInstance&) = delete;
    ~FuzzClapInstance()
    {
        plugin->destroy(plugin);
        clap_entry.deinit();
    }
};
