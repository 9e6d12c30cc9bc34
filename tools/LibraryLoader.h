#pragma once
// The plug-in's library file loaded as the system loads it: LoadLibrary and
// GetProcAddress on Windows, dlopen and dlsym on Linux. Beyond this the host
// knows nothing of the platform's loader.

#include <string>

// Once at start-up. On Windows a library that fails to load must end in our
// one-line message, not a dialog box waiting for a click.
void quietLibraryLoadFailures();

// Exactly the file named, even when the name has no folder in it; null with
// `reason` set (the system's own words, one line) when it does not load.
void* loadLibraryFile(const std::string& path, std::string& reason);

// The exported symbol `name`, or null.
void* findLibrarySymbol(void* library, const char* name);

void unloadLibrary(void* library);
