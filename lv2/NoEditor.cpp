// The LV2 plug-in's library has no editor: its panel lives in the UI's
// library. These stand in for the window code the VST2 dispatcher refers
// to, so neither X11 nor Cairo is linked into the signal path.

#include "plugin/PluginInstance.h"

bool openEditor(PluginInstance&, void*)
{
    return false;
}

void PluginInstance::closeEditor() {}

void followEditorScale(PluginInstance&) {}

double displayScaleBeforeOpen()
{
    return 1.0;
}
