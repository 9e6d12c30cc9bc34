// The library's entry point on Linux: VSTPluginMain, our only export. The
// build gives everything else hidden visibility and a version script keeps
// the static C++ runtime's symbols local too, so nothing of ours ever meets a
// host's or another plug-in's symbols.

#include "plugin/PluginInstance.h"

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback hostCallback)
{
    return createPluginInstance(hostCallback);
}
