// The library's two entry points on Windows: the loader's DllMain and the
// host's VSTPluginMain, our only export.

#include <windows.h>

#include "plugin/ModuleHandle.h"
#include "plugin/PluginInstance.h"

namespace {
HINSTANCE gModuleHandle = nullptr;
}

void* moduleHandle()
{
    return gModuleHandle;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) gModuleHandle = module;
    return TRUE;
}

extern "C" __declspec(dllexport) AEffect* VSTPluginMain(audioMasterCallback hostCallback)
{
    return createPluginInstance(hostCallback);
}
