#pragma once
// An editor whose window the host's own thread serves: for plug-in formats
// whose hosts call their UI regularly and expect every call back from that
// same thread (LV2's idle interface, a VST3 host's run loop). Only the X11
// editor provides it; the VST2 editor on Linux serves itself from a thread
// of its own.

#include <cstdint>

struct PluginInstance;

// Like openEditor, with no thread: nothing moves until serveEditor.
bool openEditorServedByHost(PluginInstance& instance, void* parentWindow);
// Handles the window's pending events and repaints what is due; false when
// no such editor is open or its window is gone.
bool serveEditor(PluginInstance& instance);
// The editor's own window, 0 when none is open.
uintptr_t editorWindowId(const PluginInstance& instance);
// The descriptor of the editor's X connection, for a host that serves the
// editor when it becomes readable; -1 when no editor is open.
int editorEventDescriptor(const PluginInstance& instance);
