#pragma once
// The plug-in library as a host reaches it: Tamarok84.dll or Tamarok84.so,
// loaded once per program from the folder the program lives in and kept
// loaded, as a host keeps a plug-in it uses; its one export found by name.

#include <string>

#include "plugin/VstAbi.h"

using PluginEntry = AEffect*(VSTCALLBACK*)(audioMasterCallback);

// Where the library is looked for: beside the running program.
std::string pluginLibraryPath();

// The loader's handle (an HMODULE, or what dlopen returned); null when the
// library did not load.
void* pluginLibrary();

// Why the library did not load, or its entry was not found; empty otherwise.
std::string pluginLoadError();

// VSTPluginMain, looked up as a host looks it up; null when missing.
PluginEntry pluginEntry();
