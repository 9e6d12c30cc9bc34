// The audio path must not allocate or lock. This program counts, through
// tests/support/AudioThreadWatch.h, only what the thread under watch does
// while it runs process calls and parameter automation on the real plug-in
// library.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "plugin/Parameters.h"
#include "tests/support/AudioThreadWatch.h"
#include "tests/support/PluginLibrary.h"
#include "tests/support/RecordingHost.h"

TEST(RealtimeSafety, TheHooksSeeWhatTheyCount)
{
    resetWatchCounts();
    std::mutex mutex;
    watchThisThread(true);
    auto* probe = new std::vector<int>(100);
    void* raw = std::malloc(16);
    mutex.lock();
    mutex.unlock();
    watchThisThread(false);
    delete probe;
    std::free(raw);
    EXPECT_GE(watchedAllocations(), 2);
    EXPECT_EQ(watchedLocks(), 1);
}

namespace {

// Answers without recording, so that only the library allocates.
intptr_t VSTCALLBACK quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

}  // namespace

TEST(RealtimeSafety, TheHooksSeeWhatTheLibraryDoes)
{
    // The library carries its own C++ runtime, whose operator new our
    // replacements never see; but its calls into the C library bind, as any
    // loaded object's do, to the first definition in the program's global
    // scope, which is ours.
    const PluginEntry entry = pluginEntry();
    ASSERT_NE(entry, nullptr) << pluginLoadError();
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "malloc"), reinterpret_cast<void*>(&malloc));
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "pthread_mutex_lock"), reinterpret_cast<void*>(&pthread_mutex_lock));
    resetWatchCounts();
    watchThisThread(true);
    AEffect* effect = entry(quietHost);  // the instance is allocated inside the library
    watchThisThread(false);
    ASSERT_NE(effect, nullptr);
    EXPECT_GE(watchedAllocations(), 1);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

TEST(RealtimeSafety, AudioThreadNeitherAllocatesNorLocks)
{
    const PluginEntry entry = pluginEntry();
    ASSERT_NE(entry, nullptr) << pluginLoadError();
    AEffect* effect = entry(RecordingHost::callback);
    ASSERT_NE(effect, nullptr);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    std::vector<float> left(4096, 0.25f), right(4096, -0.25f);
    std::vector<double> dleft(4096, 0.5), dright(4096, -0.5);
    resetWatchCounts();

    std::thread audio([&] {
        std::mt19937 generator(1);
        std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
        float* ins[] = { left.data(), right.data() };
        double* dins[] = { dleft.data(), dright.data() };
        watchThisThread(true);
        for (int block = 0; block < 3000; ++block) {
            const int32_t frames = static_cast<int32_t>(generator() % 4097);
            for (int c = 0; c < 3; ++c) effect->setParameter(effect, static_cast<int32_t>(generator() % 11), uniform(generator));
            (void)effect->getParameter(effect, kCentre);
            switch (block % 3) {
            case 0: effect->processReplacing(effect, ins, ins, frames); break;
            case 1: effect->process(effect, ins, ins, frames); break;
            default: effect->processDoubleReplacing(effect, dins, dins, frames); break;
            }
        }
        watchThisThread(false);
    });
    audio.join();
    EXPECT_EQ(watchedAllocations(), 0);
    EXPECT_EQ(watchedLocks(), 0);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}
