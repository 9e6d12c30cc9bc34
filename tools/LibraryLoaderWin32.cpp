#include "tools/LibraryLoader.h"

#ifndef NOMINMAX
#define NOMINMAX  // MSVC's <windows.h> would otherwise make min and max macros
#endif
#include <windows.h>

#include "tools/FileBytes.h"

void quietLibraryLoadFailures()
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

void* loadLibraryFile(const std::string& path, std::string& reason)
{
    // A bare file name would send LoadLibrary through the system folders
    // first; the full path loads exactly the file the user named.
    char fullPath[MAX_PATH] = {};
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, fullPath, nullptr);
    HMODULE module = (length > 0 && length < MAX_PATH) ? LoadLibraryA(fullPath) : LoadLibraryA(path.c_str());
    if (!module) reason = lastSystemErrorText();
    return module;
}

void* findLibrarySymbol(void* library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void unloadLibrary(void* library)
{
    FreeLibrary(static_cast<HMODULE>(library));
}
