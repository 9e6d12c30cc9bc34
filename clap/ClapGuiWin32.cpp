// The editor on Windows: a child of the host's window, created on the
// host's main thread, whose message loop serves it.

#include "clap/ClapPlugin.h"

const char* const kClapWindowApi = kClapWindowApiWin32;

bool hostServesGui(const ClapPlugin&)
{
    return true;
}

bool openClapEditor(ClapPlugin& plugin, const clap_window_t& parent)
{
    return parent.win32 != nullptr && plugin.dispatch(effEditOpen, 0, 0, parent.win32) != 0;
}

void closeClapEditor(ClapPlugin& plugin)
{
    plugin.dispatch(effEditClose);
}

void serveClapEditor(ClapPlugin&) {}
