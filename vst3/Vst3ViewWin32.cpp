// The view on Windows: the editor is a child of the host's HWND, created on
// the host's thread, and that thread's message loop serves it.

#include "vst3/Vst3View.h"

const char* const kVst3PlatformType = kPlatformTypeHwnd;

void prepareViewPlatform(Vst3View&) {}

bool openViewEditor(Vst3View& view, void* parent)
{
    Vst3Plugin& plugin = *view.plugin;
    if (plugin.dispatch(effEditOpen, 0, 0, parent) == 0) return false;
    view.editor = plugin.instance().editor;
    return true;
}

void closeViewEditor(Vst3View& view)
{
    Vst3Plugin& plugin = *view.plugin;
    if (view.editor != nullptr && plugin.instance().editor == view.editor) plugin.dispatch(effEditClose);
    view.editor = nullptr;
}
