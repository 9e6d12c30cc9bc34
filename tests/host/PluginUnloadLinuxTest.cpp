// Hosts that scan plug-ins open each library, ask it for an instance, close
// that and unload the library again, often many in one process and sometimes
// the same one twice. The shared object must leave nothing behind that
// outlives its unloading: nothing that keeps it mapped, no memory only it
// knew about, and no handler the C library would still call at exit.

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/host/PluginImage.h"
#include "tests/support/PluginLibrary.h"
#include "tests/support/RecordingHost.h"

namespace {

bool pluginMapped()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(pluginLibraryPath()) != std::string::npos) return true;
    return false;
}

// One scan: load, instantiate, play a block, read a display, close, unload.
// Returns what went wrong, or nothing.
std::string scanOnce()
{
    void* library = dlopen(pluginLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return dlerror();
    const auto entry = reinterpret_cast<PluginEntry>(dlsym(library, "VSTPluginMain"));
    AEffect* effect = entry ? entry(RecordingHost::callback) : nullptr;
    if (!effect) return "no instance";
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    float left[64] = { 0.5f }, right[64] = { -0.5f };
    float* io[] = { left, right };
    effect->processReplacing(effect, io, io, 64);
    char display[64] = {};
    effect->dispatcher(effect, effGetParamDisplay, 1, 0, display, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    if (std::string(display) != "800.0") return std::string("Centre displayed as \"") + display + "\"";
    if (dlclose(library) != 0) return dlerror();
    if (pluginMapped()) return "still mapped after dlclose";
    return {};
}

}  // namespace

TEST(PluginUnload, ScannedUnloadedAndLoadedAgain)
{
    // A process of its own, in which no other test holds the library loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // A host's process already holds the system libraries the plug-in
            // needs, so unloading the plug-in unloads only its own code.
            for (const std::string& name : readPluginImage().neededLibraries) dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
            for (int round = 0; round < 3; ++round) {
                const std::string fault = scanOnce();
                if (!fault.empty()) {
                    std::fprintf(stderr, "round %d: %s\n", round, fault.c_str());
                    std::_Exit(1);
                }
            }
            std::exit(0);  // runs the exit handlers, and the leak check, with the library gone
        },
        testing::ExitedWithCode(0), "");
}
