// The plug-in library as the system's loader and a host's scanner see it:
// one export, only libraries every system has needed, and VSTPluginMain's
// answers to willing and unwilling hosts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/PluginImage.h"
#include "tests/support/DllHost.h"

namespace {

intptr_t VSTCALLBACK oldHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2300 : 0;
}

}  // namespace

TEST(PluginImage, ExportsOnlyVSTPluginMain)
{
    ASSERT_NE(pluginLibrary(), nullptr) << pluginLoadError();
    EXPECT_EQ(readPluginImage().exportNames, std::vector<std::string>{ "VSTPluginMain" });
}

TEST(PluginImage, NeedsOnlySystemLibraries)
{
    if (TAMAROK_SHARED_RUNTIME)
        GTEST_SKIP() << "this build links the C++ runtime shared, as the sanitizers' runtimes expect";
    ASSERT_NE(pluginLibrary(), nullptr) << pluginLoadError();
    const PluginImage image = readPluginImage();
    EXPECT_FALSE(image.neededLibraries.empty());
    for (const std::string& name : image.neededLibraries) EXPECT_TRUE(isSystemLibrary(name)) << name;
}

TEST(PluginEntry, AnswersOnlyAHostThatAnswersTheVersion)
{
    const PluginEntry entry = pluginEntry();
    ASSERT_NE(entry, nullptr) << pluginLoadError();
    EXPECT_EQ(entry(nullptr), nullptr);
    EXPECT_EQ(entry(RecordingHost::refusing), nullptr);

    // Any non-zero version will do, an older host's too.
    AEffect* effect = entry(oldHost);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, kEffectMagic);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

TEST(PluginEntry, TwoInstancesAreTwoRecords)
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
