/*
 * Loads the plug-in library on the first request and finds its entry point by name. The result
 * lives in a function-local static, so a failed load is remembered and not tried again, and the
 * handle is not released here.
 */
#include "tests/support/PluginLibrary.h"

#include <windows.h>

namespace {

struct LoadedLibrary {
    HMODULE handle = nullptr;
    std::string error;
};

// By its bare name: the loader looks in the program's folder first.
const LoadedLibrary& loadedLibrary()
{
    static const LoadedLibrary loaded = [] {
        LoadedLibrary library;
        library.handle = LoadLibraryA("Tamarok84.dll");
        if (!library.handle) library.error = "LoadLibrary failed with error " + std::to_string(GetLastError());
        return library;
    }();
    return loaded;
}

}  // namespace

std::string pluginLibraryPath()
{
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string program(path, length);
    // Keeps everything up to and including the last separator. Without one, npos + 1 wraps to 0
    // and only the file name remains.
    return program.substr(0, program.find_last_of("\\/") + 1) + "Tamarok84.dll";
}

void* pluginLibrary()
{
    return loadedLibrary().handle;
}

std::string pluginLoadError()
{
    if (!loadedLibrary().handle) return pluginLibraryPath() + ": " + loadedLibrary().error;
    if (!pluginEntry()) return pluginLibraryPath() + " has no VSTPluginMain";
    return {};
}

PluginEntry pluginEntry()
{
    const HMODULE library = loadedLibrary().handle;
    if (!library) return nullptr;
    return reinterpret_cast<PluginEntry>(reinterpret_cast<void*>(GetProcAddress(library, "VSTPluginMain")));
}
