// The DLL as the Windows loader and a host's scanner see it: one export, only
// system DLLs imported, and VSTPluginMain's answers to willing and unwilling
// hosts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/support/DllHost.h"

namespace {

std::string lowerCase(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The module's own tables, read from its image in memory.
struct ImageTables {
    std::vector<std::string> exportNames;
    std::vector<std::string> importedLibraries;
};

ImageTables readImageTables(HMODULE module)
{
    ImageTables tables;
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& exportDirectory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (exportDirectory.VirtualAddress != 0) {
        const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + exportDirectory.VirtualAddress);
        const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
        for (DWORD i = 0; i < exports->NumberOfNames; ++i)
            tables.exportNames.push_back(reinterpret_cast<const char*>(base + names[i]));
        EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames) << "exports by ordinal only";
    }
    const IMAGE_DATA_DIRECTORY& importDirectory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (importDirectory.VirtualAddress != 0) {
        for (const auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + importDirectory.VirtualAddress);
             entry->Name != 0; ++entry)
            tables.importedLibraries.push_back(lowerCase(reinterpret_cast<const char*>(base + entry->Name)));
    }
    EXPECT_EQ(nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].VirtualAddress, 0u);
    return tables;
}

// Libraries every Windows installation has; a mingw runtime DLL is not one.
bool isSystemLibrary(const std::string& name)
{
    const char* const kSystemLibraries[] = {
        "kernel32.dll", "user32.dll", "gdi32.dll", "gdiplus.dll", "msvcrt.dll", "advapi32.dll", "ole32.dll",
        "oleaut32.dll", "shell32.dll", "comctl32.dll", "msimg32.dll", "uxtheme.dll", "winmm.dll", "ucrtbase.dll",
    };
    return std::find(std::begin(kSystemLibraries), std::end(kSystemLibraries), name) != std::end(kSystemLibraries) ||
           name.rfind("api-ms-win-", 0) == 0;
}

intptr_t VSTCALLBACK oldHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2300 : 0;
}

}  // namespace

TEST(DllEntry, ExportsOnlyVSTPluginMainAndImportsOnlySystemLibraries)
{
    const HMODULE library = pluginLibrary();
    ASSERT_NE(library, nullptr) << "Tamarok84.dll did not load from the test's folder";
    const ImageTables tables = readImageTables(library);
    EXPECT_EQ(tables.exportNames, std::vector<std::string>{ "VSTPluginMain" });
    EXPECT_FALSE(tables.importedLibraries.empty());
    for (const std::string& name : tables.importedLibraries) EXPECT_TRUE(isSystemLibrary(name)) << name;
}

TEST(DllEntry, AnswersOnlyAHostThatAnswersTheVersion)
{
    const PluginEntry entry = pluginEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(nullptr), nullptr);
    EXPECT_EQ(entry(RecordingHost::refusing), nullptr);

    // Any non-zero version will do, an older host's too.
    AEffect* effect = entry(oldHost);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, kEffectMagic);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

TEST(DllEntry, TwoInstancesAreTwoRecords)
{
    DllInstance a, b;
    ASSERT_NE(a.effect, nullptr);
    ASSERT_NE(b.effect, nullptr);
    EXPECT_NE(a.effect, b.effect);
    for (const DllInstance* instance : { &a, &b }) {
        const AEffect& e = *instance->effect;
        EXPECT_EQ(e.object, instance->effect);
        EXPECT_EQ(e.uniqueID, fourCharCode('T', 'M', 'K', '2'));
        EXPECT_EQ(e.flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks | effFlagsCanDoubleReplacing);
        EXPECT_EQ(e.numInputs, 2);
        EXPECT_EQ(e.numOutputs, 2);
        EXPECT_NE(e.process, nullptr);
        EXPECT_NE(e.processReplacing, nullptr);
        EXPECT_NE(e.processDoubleReplacing, nullptr);
    }
    a.dispatch(effSetProgram, 0, 2);
    a.set(3, 0.125f);
    EXPECT_EQ(a.get(3), 0.125f);
    EXPECT_EQ(b.get(3), 0.65f);
    EXPECT_EQ(b.dispatch(effGetProgram), 0);
}
