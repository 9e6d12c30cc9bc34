// The DLL's tables read from its image in memory, where the loader put it.

#include "tests/host/PluginImage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "tests/support/PluginLibrary.h"

namespace {

std::string lowerCase(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

PluginImage readPluginImage()
{
    if (!pluginLibrary()) {
        ADD_FAILURE() << pluginLoadError();
        return {};
    }
    return readLibraryImage(pluginLibraryPath(), pluginLibrary());
}

PluginImage readLibraryImage(const std::string& path, const void* loaded)
{
    PluginImage image;
    const auto* base = static_cast<const unsigned char*>(loaded);
    if (!base) {
        ADD_FAILURE() << path << " is not loaded";
        return image;
    }
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& exportDirectory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (exportDirectory.VirtualAddress != 0) {
        const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + exportDirectory.VirtualAddress);
        const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
        for (DWORD i = 0; i < exports->NumberOfNames; ++i)
            image.exportNames.push_back(reinterpret_cast<const char*>(base + names[i]));
        EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames) << "exports by ordinal only";
    }
    const IMAGE_DATA_DIRECTORY& importDirectory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (importDirectory.VirtualAddress != 0) {
        for (const auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + importDirectory.VirtualAddress);
             entry->Name != 0; ++entry)
            image.neededLibraries.push_back(lowerCase(reinterpret_cast<const char*>(base + entry->Name)));
    }
    EXPECT_EQ(nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].VirtualAddress, 0u);
    return image;
}

bool isSystemLibrary(const std::string& name)
{
    const char* const kSystemLibraries[] = {
        "kernel32.dll", "user32.dll", "gdi32.dll", "gdiplus.dll", "msvcrt.dll", "advapi32.dll", "ole32.dll",
        "oleaut32.dll", "shell32.dll", "comctl32.dll", "msimg32.dll", "uxtheme.dll", "winmm.dll", "ucrtbase.dll",
    };
    const std::string lower = lowerCase(name);
    return std::find(std::begin(kSystemLibraries), std::end(kSystemLibraries), lower) != std::end(kSystemLibraries) ||
           lower.rfind("api-ms-win-", 0) == 0;
}
