// The VST3 module's image as the loader sees it: the factory and the two
// module calls of its platform exported, nothing else, and only system
// libraries needed.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/host/PluginImage.h"
#include "tests/vst3/Vst3TestHost.h"

TEST(Vst3Image, ExportsTheFactoryAndTheModuleCallsOnly)
{
    ASSERT_NE(vst3Module().library, nullptr) << vst3Module().error;
    std::vector<std::string> names = readLibraryImage(vst3ModulePath(), vst3Module().library).exportNames;
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = kVst3ComCompatible
        ? std::vector<std::string>{ "ExitDll", "GetPluginFactory", "InitDll" }
        : std::vector<std::string>{ "GetPluginFactory", "ModuleEntry", "ModuleExit" };
    EXPECT_EQ(names, expected);
}

TEST(Vst3Image, NeedsOnlySystemLibraries)
{
    if (TAMAROK_SHARED_RUNTIME)
        GTEST_SKIP() << "this build links the C++ runtime shared, as the sanitizers' runtimes expect";
    ASSERT_NE(vst3Module().library, nullptr) << vst3Module().error;
    const PluginImage image = readLibraryImage(vst3ModulePath(), vst3Module().library);
    EXPECT_FALSE(image.neededLibraries.empty());
    for (const std::string& name : image.neededLibraries) EXPECT_TRUE(isSystemLibrary(name)) << name;
}
