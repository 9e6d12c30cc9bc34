#include "tools/LibraryLoader.h"

#include <dlfcn.h>

void quietLibraryLoadFailures()
{
    // dlopen reports through dlerror and never stops to ask.
}

void* loadLibraryFile(const std::string& path, std::string& reason)
{
    // A name without a slash would send dlopen through the library search
    // path; with "./" it loads exactly the file the user named. RTLD_NOW and
    // RTLD_LOCAL as hosts open plug-ins: every symbol resolved up front, none
    // offered to what loads later.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* message = dlerror();
        reason = message ? message : "dlopen failed";
        // The message begins with the file's name, which our line already gives.
        if (reason.rfind(file + ": ", 0) == 0) reason.erase(0, file.size() + 2);
    }
    return library;
}

void* findLibrarySymbol(void* library, const char* name)
{
    return dlsym(library, name);
}

void unloadLibrary(void* library)
{
    dlclose(library);
}
