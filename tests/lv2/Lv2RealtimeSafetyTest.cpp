// The LV2 plug-in's audio-thread calls, connect_port and run, neither
// allocate nor lock: not with controls moving, panel messages arriving, the
// notify port written, shared buffers or blocks of 0 to 4096 frames.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "tests/support/AudioThreadWatch.h"
#include "tests/lv2/Lv2TestHost.h"

namespace {

TEST(Lv2RealtimeSafety, TheWatchSeesWhatThePluginLibraryDoes)
{
    ASSERT_NE(lv2Host().plugin, nullptr) << lv2Host().loadError;
    EXPECT_TRUE(watchCoversLoadedLibraries());
    std::mutex mutex;
    resetWatchCounts();
    watchThisThread(true);
    mutex.lock();
    mutex.unlock();
    watchThisThread(false);
    EXPECT_EQ(watchedLocks(), 1);

    Lv2Instance loaded(48000.0);  // lilv loads the library
    ASSERT_NE(loaded.instance, nullptr);
    const LV2_Descriptor* descriptor = lilv_instance_get_descriptor(loaded.instance);
    // No features: the host's URID map, which allocates, stays out of it.
    const LV2_Feature* noFeatures[] = { nullptr };
    resetWatchCounts();
    watchThisThread(true);
    LV2_Handle handle = descriptor->instantiate(descriptor, 48000.0, TAMAROK_LV2_BUNDLE_DIR "/", noFeatures);
    watchThisThread(false);
    ASSERT_NE(handle, nullptr);
    EXPECT_GE(watchedAllocations(), 1) << "the instance is allocated inside the library, unseen";
    descriptor->cleanup(handle);
}

TEST(Lv2RealtimeSafety, ConnectAndRunNeitherAllocateNorLock)
{
    ASSERT_NE(lv2Host().plugin, nullptr) << lv2Host().loadError;
    Lv2Instance lv2(48000.0);
    ASSERT_NE(lv2.instance, nullptr);
    lv2.activate();
    std::vector<float> left(4096, 0.25f), right(4096, -0.25f), outLeft(4096), outRight(4096);
    resetWatchCounts();

    std::thread audio([&] {
        std::mt19937 generator(1);
        std::uniform_real_distribution<float> plain(-100.0f, 10000.0f);
        for (int block = 0; block < 3000; ++block) {
            const auto frames = static_cast<uint32_t>(generator() % 4097);
            for (int c = 0; c < 3; ++c)
                lv2.control(static_cast<int32_t>(generator() % kParameterCount)) =
                    block % 50 == 0 ? std::numeric_limits<float>::quiet_NaN() : plain(generator);
            if (block % 7 == 0) lv2.sendAppearance(static_cast<int32_t>(generator() % 3));
            if (block % 11 == 0) lv2.askForPanel();
            if (block % 13 == 0) lv2.sendZoom(block % 2 == 0 ? 1.5 : 0.0);
            lv2.prepareAtomPorts();
            watchThisThread(true);
            if (block % 2 == 0)
                lv2.connectAudio(left.data(), right.data(), outLeft.data(), outRight.data());
            else
                lv2.connectAudio(left.data(), right.data(), left.data(), right.data());
            lilv_instance_run(lv2.instance, frames);
            watchThisThread(false);
            lv2.readAtomPorts();
            // In place, the output became the next input: keep it finite.
            for (float& x : left) x = std::isfinite(x) ? x : 0.0f;
            for (float& x : right) x = std::isfinite(x) ? x : 0.0f;
        }
    });
    audio.join();
    EXPECT_EQ(watchedAllocations(), 0);
    EXPECT_EQ(watchedLocks(), 0);
    EXPECT_GT(lv2.appearancesHeard.size(), 100u) << "the notify port was hardly written";
}

}  // namespace
