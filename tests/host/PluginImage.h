#pragma once
// The plug-in library's image as the system's loader sees it: the names it
// offers to hosts and the libraries it needs loaded before it.

#include <string>
#include <vector>

struct PluginImage {
    std::vector<std::string> exportNames;
    std::vector<std::string> neededLibraries;  // as the image names them
};

// Read from the library the tests load; fails the running test, and returns
// what it could read, when the image is not what this platform's loader takes.
PluginImage readPluginImage();
// The same of another library: Linux reads the file at `path`, Windows the
// image the loader made of it, `loaded`.
PluginImage readLibraryImage(const std::string& path, const void* loaded);

// A library every installation of the platform has, which a plug-in may
// therefore need; a compiler's runtime library is not one.
bool isSystemLibrary(const std::string& name);
