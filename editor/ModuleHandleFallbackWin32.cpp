// The DLL defines moduleHandle() next to DllMain, and the linker then never
// takes this file from the library. Programs that link the plug-in's code
// without its entry point (the Windows builds of the unit tests) get this
// definition instead: the module that holds the editor's own code.

#include <windows.h>

#include "plugin/ModuleHandle.h"
#include "plugin/PluginInstance.h"

void* moduleHandle()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&openEditor), &module);
    return module;
}
