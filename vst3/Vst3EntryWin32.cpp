// The module's exports on Windows: the factory, and the two calls a host
// makes after loading and before unloading the DLL. Nothing else is
// exported.

#include "vst3/Vst3Factory.h"

extern "C" __declspec(dllexport) FUnknown* GetPluginFactory()
{
    return vst3Factory();
}

extern "C" __declspec(dllexport) bool InitDll()
{
    return true;
}

extern "C" __declspec(dllexport) bool ExitDll()
{
    return true;
}
