#pragma once
// The plug-in's editor shown in a window of ours, as a host shows it, and a
// picture taken of what it shows: the part of the editor command that
// depends on the window system (Win32 or X11).

#include <cstdint>
#include <string>
#include <vector>

#include "tools/PluginHost.h"

struct EditorSession {
    int32_t width = 0;   // as effEditGetRect reports it
    int32_t height = 0;
    bool click = false;  // first a left click at (clickX, clickY) in the editor's window
    int32_t clickX = 0;
    int32_t clickY = 0;
    uint32_t waitMs = 0;  // how long the editor runs before the picture
};

// Makes the window, opens the editor in it (effEditOpen), clicks, lets the
// editor run, reads what it shows and closes it (effEditClose). `pixels` are
// width x height words 0x00RRGGBB, top row first, or none when the window
// could not be read. False, with `error` one line, when no editor could be
// shown; `pluginPath` names the plug-in in it.
bool runEditorSession(const PluginHost& host, const std::string& pluginPath, const EditorSession& session,
                      std::vector<uint32_t>& pixels, std::string& error);
