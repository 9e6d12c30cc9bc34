#include "tests/support/PluginLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace {

struct LoadedLibrary {
    void* handle = nullptr;
    std::string error;
};

// RTLD_NOW | RTLD_LOCAL, as Linux hosts open plug-ins: every symbol resolved
// up front, and none of the library's offered to what is loaded later.
const LoadedLibrary& loadedLibrary()
{
    static const LoadedLibrary loaded = [] {
        LoadedLibrary library;
        library.handle = dlopen(pluginLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library.handle) library.error = dlerror();
        return library;
    }();
    return loaded;
}

}  // namespace

std::string pluginLibraryPath()
{
    // A bare name would send dlopen through the library search path, not to
    // the program's folder.
    char path[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string program(path, length > 0 ? static_cast<size_t>(length) : 0);
    return program.substr(0, program.find_last_of('/') + 1) + "Tamarok84.so";
}

void* pluginLibrary()
{
    return loadedLibrary().handle;
}

std::string pluginLoadError()
{
    if (!loadedLibrary().handle) return loadedLibrary().error;
    if (!pluginEntry()) return pluginLibraryPath() + " has no VSTPluginMain";
    return {};
}

PluginEntry pluginEntry()
{
    void* library = loadedLibrary().handle;
    if (!library) return nullptr;
    return reinterpret_cast<PluginEntry>(dlsym(library, "VSTPluginMain"));
}
