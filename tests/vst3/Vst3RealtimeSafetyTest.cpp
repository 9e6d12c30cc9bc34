// The VST3 process call must not allocate or lock: the same watch as the
// VST2 and LV2 tests, on the thread that runs process calls with parameter
// changes at every kind of offset, both sample sizes and flushes.

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "plugin/Parameters.h"
#include "tests/support/AudioThreadWatch.h"
#include "tests/vst3/Vst3TestHost.h"

TEST(Vst3RealtimeSafety, ProcessNeitherAllocatesNorLocks)
{
    ASSERT_TRUE(watchCoversLoadedLibraries());
    Vst3TestInstance plugin;
    ASSERT_NE(plugin.processor, nullptr) << vst3Module().error;
    plugin.start(48000.0, 4096, kSample64);

    // Everything the host side needs is made before the watch begins.
    constexpr int kBlocks = 600;
    std::mt19937 generator(3);
    std::vector<TestChanges> changes(kBlocks);
    std::vector<int32_t> frames(kBlocks);
    for (int b = 0; b < kBlocks; ++b) {
        frames[static_cast<size_t>(b)] = b % 10 == 0 ? 0 : static_cast<int32_t>(generator() % 4097);
        for (int c = 0; c < 6; ++c)
            changes[static_cast<size_t>(b)].add(static_cast<ParamID>(generator() % (kParameterCount + 1)),
                                                static_cast<int32_t>(generator() % 4200), (generator() % 65) / 64.0);
        changes[static_cast<size_t>(b)].add(0x5072676D, static_cast<int32_t>(generator() % 4096), (generator() % 5) / 4.0);
    }
    StereoBlock<float> floats(4096);
    StereoBlock<double> doubles(4096);
    resetWatchCounts();

    std::thread audio([&] {
        watchThisThread(true);
        for (int b = 0; b < kBlocks; ++b) {
            const bool wide = b % 2 == 1;
            AudioBusBuffers bus{ 2, 0, { floats.channels } };
            if (wide) bus.channelBuffers64 = doubles.channels;
            ProcessData data{};
            data.symbolicSampleSize = wide ? kSample64 : kSample32;
            data.numSamples = frames[static_cast<size_t>(b)];
            data.numInputs = data.numOutputs = 1;
            data.inputs = data.outputs = &bus;
            data.inputParameterChanges = changes[static_cast<size_t>(b)].changes();
            plugin.p().process(plugin.processor, data);
        }
        watchThisThread(false);
    });
    audio.join();
    EXPECT_EQ(watchedAllocations(), 0);
    EXPECT_EQ(watchedLocks(), 0);
    plugin.stop();
}
