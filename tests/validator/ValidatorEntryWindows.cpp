#include <windows.h>

#include "tests/validator/ValidatorEntry.h"

PluginEntry validatorEntry()
{
    // Loaded once and kept for the whole run, as a host keeps a plug-in it uses.
    static const HMODULE library = LoadLibraryA("Tamarok84.dll");
    if (!library) return nullptr;
    return reinterpret_cast<PluginEntry>(reinterpret_cast<void*>(GetProcAddress(library, "VSTPluginMain")));
}
