// The CLAP module's image as the loader sees it: clap_entry exported and
// nothing else, only system libraries needed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/clap/ClapTestHost.h"
#include "tests/host/PluginImage.h"

TEST(ClapImage, ExportsClapEntryOnly)
{
    ASSERT_NE(clapModule().library, nullptr) << clapModule().error;
    EXPECT_EQ(readLibraryImage(clapModulePath(), clapModule().library).exportNames, std::vector<std::string>{ "clap_entry" });
}

TEST(ClapImage, NeedsOnlySystemLibraries)
{
    if (TAMAROK_SHARED_RUNTIME)
        GTEST_SKIP() << "this build links the C++ runtime shared, as the sanitizers' runtimes expect";
    ASSERT_NE(clapModule().library, nullptr) << clapModule().error;
    const PluginImage image = readLibraryImage(clapModulePath(), clapModule().library);
    EXPECT_FALSE(image.neededLibraries.empty());
    for (const std::string& name : image.neededLibraries) EXPECT_TRUE(isSystemLibrary(name)) << name;
}
