// The module's exports on Linux: the factory, and the two calls a host makes
// after dlopen and before dlclose. The version script keeps everything else
// local.

#include "vst3/Vst3Factory.h"

#define TAMAROK_EXPORT extern "C" __attribute__((visibility("default")))

TAMAROK_EXPORT FUnknown* GetPluginFactory()
{
    return vst3Factory();
}

TAMAROK_EXPORT bool ModuleEntry(void*)
{
    return true;
}

TAMAROK_EXPORT bool ModuleExit()
{
    return true;
}
