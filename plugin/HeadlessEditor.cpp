// Builds without a window system have no editor: it never opens, and there is
// never one to close.

#include "plugin/PluginInstance.h"

void PluginInstance::closeEditor()
{
    editor = nullptr;
}

bool openEditor(PluginInstance&, void*)
{
    return false;
}
