// The CLAP process call must not allocate or lock: the same watch as the
// other formats' tests, with parameter events at every kind of time, events
// for no parameter, both sample sizes and flushes.

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "plugin/Parameters.h"
#include "tests/clap/ClapTestHost.h"
#include "tests/support/AudioThreadWatch.h"

namespace {

// An output list that keeps nothing: the host's copy is not the plug-in's
// business here.
bool CLAPCALL dropEvent(const clap_output_events_t*, const clap_event_header_t*)
{
    return true;
}

}  // namespace

TEST(ClapRealtimeSafety, ProcessNeitherAllocatesNorLocks)
{
    ASSERT_TRUE(watchCoversLoadedLibraries());
    TestClapPlugin plugin;
    ASSERT_NE(plugin.plugin, nullptr) << clapModule().error;
    ASSERT_TRUE(plugin.plugin->activate(plugin.plugin, 48000.0, 1, 4096));

    constexpr int kBlocks = 600;
    std::mt19937 generator(5);
    std::vector<TestEventList> events(kBlocks);
    std::vector<uint32_t> frames(kBlocks);
    for (int b = 0; b < kBlocks; ++b) {
        frames[static_cast<size_t>(b)] = b % 10 == 0 ? 0 : generator() % 4097;
        for (int e = 0; e < 8; ++e) {
            const auto id = static_cast<clap_id>(generator() % (kParameterCount + 2));
            events[static_cast<size_t>(b)].add(id, generator() % 4200, (generator() % 100) / 10.0);
        }
    }
    std::vector<float> l(4096, 0.1f), r(4096, -0.1f);
    std::vector<double> dl(4096, 0.2), dr(4096, -0.2);
    float* floats[2] = { l.data(), r.data() };
    double* doubles[2] = { dl.data(), dr.data() };
    const clap_output_events_t out = { nullptr, dropEvent };
    resetWatchCounts();

    std::thread audio([&] {
        watchThisThread(true);
        plugin.plugin->start_processing(plugin.plugin);
        for (int b = 0; b < kBlocks; ++b) {
            const bool wide = b % 2 == 1;
            clap_audio_buffer_t buffer{ wide ? nullptr : floats, wide ? doubles : nullptr, 2, 0, 0 };
            clap_process_t process{};
            process.frames_count = frames[static_cast<size_t>(b)];
            process.audio_inputs = &buffer;
            process.audio_outputs = &buffer;
            process.audio_inputs_count = process.audio_outputs_count = 1;
            process.in_events = events[static_cast<size_t>(b)].events();
            process.out_events = &out;
            plugin.plugin->process(plugin.plugin, &process);
            if (b % 50 == 0) plugin.params().flush(plugin.plugin, events[static_cast<size_t>(b)].events(), &out);
        }
        plugin.plugin->stop_processing(plugin.plugin);
        watchThisThread(false);
    });
    audio.join();
    EXPECT_EQ(watchedAllocations(), 0);
    EXPECT_EQ(watchedLocks(), 0);
    plugin.plugin->deactivate(plugin.plugin);
}
