// Host behaviours that real hosts show and well-known plug-in validators
// check: many instances, odd block sizes and rates, hostile input, automation
// from several threads, reconfiguration without suspend, and saved state.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "plugin/Programs.h"
#include "tests/support/ProcessEntries.h"
#include "tests/validator/ValidatorHost.h"

namespace {

// Loud, hostile and subnormal input in one stream.
std::vector<double> hostileInput(size_t frames, unsigned seed)
{
    // The same seed repeats the same stream, so instances can be compared on equal input.
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    // The two small values probe different widths: 1e-310 is subnormal as a double but becomes
    // zero as a float, while -1e-40 is an ordinary double and a subnormal float.
    const double specials[] = {
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), 1e30, -1e30, 1e-310, -1e-40, 0.0,
    };
    std::vector<double> input(frames);
    // About one sample in 50 is special, which makes some 80 of them in 4096 frames.
    for (size_t i = 0; i < frames; ++i)
        input[i] = generator() % 50 == 0 ? specials[generator() % std::size(specials)] : uniform(generator);
    return input;
}

// The same without NaN and infinities, for runs where random automation may
// switch Bypass on and pass the input through as it is.
std::vector<double> finiteHostileInput(size_t frames, unsigned seed)
{
    std::vector<double> input = hostileInput(frames, seed);
    // The huge and subnormal values stay in; only what is not finite becomes zero.
    for (double& x : input)
        if (!std::isfinite(x)) x = 0.0;
    return input;
}

// Processes `input` (mono, fed to both channels) in blocks of the given sizes
// through one entry point and returns the left output. Checks the guards and
// that a replacing call writes every frame.
std::vector<double> render(const Plugin& plugin, Entry entry, const std::vector<double>& input,
                           const std::vector<int32_t>& blockSizes)
{
    std::vector<double> output;
    output.reserve(input.size());
    size_t at = 0;
    // Counts blocks apart from frames, because a block of size 0 moves on in the size list but not
    // in the input.
    for (size_t b = 0; at < input.size(); ++b) {
        const int32_t size = blockSizes[b % blockSizes.size()];
        // The last block shrinks to what is left: 3000 frames in blocks of 333 make nine full
        // blocks and one of 3. A negative size counts as 0.
        const size_t frames = std::min<size_t>(static_cast<size_t>(std::max(size, 0)), input.size() - at);
        if (entry == Entry::doubleReplacing) {
            // Buffers are new for each block, so the output starts out as sentinels and a frame
            // the call skips still holds one.
            GuardedStereo<double> in(frames, 0.0), out(frames);
            for (size_t i = 0; i < frames; ++i) in.channels[0][i] = in.channels[1][i] = input[at + i];
            plugin.effect->processDoubleReplacing(plugin.effect, in.pointers(), out.pointers(), static_cast<int32_t>(frames));
            EXPECT_TRUE(out.guardsIntact());
            EXPECT_FALSE(out.anyLeftUnwritten());
            for (size_t i = 0; i < frames; ++i) output.push_back(out.channels[0][i]);
        } else {
            // The accumulating call adds to what the buffer holds, so it has to start from zero
            // for the result to be the plug-in's signal alone. The check for unwritten frames
            // therefore only means something for the replacing calls.
            GuardedStereo<float> in(frames, 0.0f), out(frames, entry == Entry::accumulating ? 0.0f : GuardedStereo<float>::kSentinel);
            for (size_t i = 0; i < frames; ++i) in.channels[0][i] = in.channels[1][i] = static_cast<float>(input[at + i]);
            if (entry == Entry::accumulating)
                plugin.effect->process(plugin.effect, in.pointers(), out.pointers(), static_cast<int32_t>(frames));
            else
                plugin.effect->processReplacing(plugin.effect, in.pointers(), out.pointers(), static_cast<int32_t>(frames));
            EXPECT_TRUE(out.guardsIntact());
            EXPECT_FALSE(out.anyLeftUnwritten());
            for (size_t i = 0; i < frames; ++i) output.push_back(out.channels[0][i]);
        }
        at += frames;
        if (size == 0 && b > 10000) break;  // a size list of zeros only would never finish
    }
    return output;
}

size_t countNonFinite(const std::vector<double>& samples)
{
    size_t count = 0;
    for (double s : samples) count += std::isfinite(s) ? 0 : 1;
    return count;
}

void setRandomParameters(const Plugin& plugin, std::mt19937& generator, int changes)
{
    // About half of the values fall outside 0 to 1, so the store has to bring them into range
    // itself. expectStoreInvariant checks that afterwards.
    std::uniform_real_distribution<float> wide(-0.5f, 1.5f);
    for (int c = 0; c < changes; ++c) plugin.set(static_cast<int32_t>(generator() % kParameterCount), wide(generator));
}

std::vector<int32_t> randomBlockSizes(unsigned seed)
{
    std::mt19937 generator(seed);
    std::vector<int32_t> sizes(64);
    // About one block in five is empty and the others run up to 1499 frames.
    for (int32_t& size : sizes) size = generator() % 5 == 0 ? 0 : static_cast<int32_t>(generator() % 1500);
    // Guarantees that each pass through the list moves at least one frame on, even if the draws
    // above were all 0.
    sizes.push_back(1);
    return sizes;
}

}  // namespace

TEST(Validator, CreateAndDestroyAHundredInstances)
{
    ASSERT_NE(pluginEntry(), nullptr) << pluginLoadError();
    for (int i = 0; i < 100; ++i) {
        // Closed at the end of each turn, so the instances follow one another and do not exist
        // together.
        Plugin plugin;
        ASSERT_NE(plugin.effect, nullptr);
        EXPECT_EQ(plugin.effect->magic, kEffectMagic);
    }
}

TEST(Validator, InstancesSideBySideShareNothing)
{
    for (int count : { 2, 8 }) {
        SCOPED_TRACE(count);
        // Constructs the instances in place, which matters because Plugin cannot be copied.
        std::vector<Plugin> plugins(static_cast<size_t>(count));
        const std::vector<double> input = hostileInput(4096, 1);
        // Only instance 0 is changed. The others must keep their starting Blend of 0.65 and
        // program 0, and must all sound alike.
        plugins[0].set(kBlend, 0.0f);
        plugins[0].dispatch(effSetProgram, 0, 4);
        std::vector<double> reference;
        for (size_t i = 1; i < plugins.size(); ++i) {
            const std::vector<double> out = render(plugins[i], Entry::replacing, input, { 256 });
            // Instance 1 sets the reference and is trivially equal to it; real comparisons start
            // at instance 2, so only the run with 8 has them. A NaN is unequal to itself and would
            // fail here too.
            if (i == 1) reference = out;
            EXPECT_EQ(out, reference);
            EXPECT_EQ(plugins[i].get(kBlend), 0.65f);
            EXPECT_EQ(plugins[i].dispatch(effGetProgram), 0);
        }
        // Closing one leaves the others working.
        plugins[0].close();
        // Instance 1 is rendered again after its neighbour has gone, which would show state that
        // the close had taken away from it.
        EXPECT_EQ(countNonFinite(render(plugins[1], Entry::replacing, input, { 100 })), 0u);
    }
}

TEST(Validator, RatesBlockSizesAndHostileInputThroughEveryEntryPoint)
{
    const float rates[] = { 44100.0f, 48000.0f, 96000.0f, 192000.0f };
    const std::vector<std::vector<int32_t>> blockings = {
        { 1 }, { 32 }, { 64 }, { 512 }, { 1024 }, { 4096 }, randomBlockSizes(2),
    };
    for (float rate : rates) {
        for (const std::vector<int32_t>& blocks : blockings) {
            for (Entry entry : kEntries) {
                SCOPED_TRACE(testing::Message() << "rate=" << rate << " first block=" << blocks[0] << " " << entryName(entry));
                // A new instance for each combination, so no filter state left by hostile input
                // reaches the next one.
                Plugin plugin;
                plugin.dispatch(effSetSampleRate, 0, 0, nullptr, rate);
                // For the random list this announces only the first size, and later blocks may be
                // larger.
                plugin.dispatch(effSetBlockSize, 0, blocks[0]);
                plugin.dispatch(effMainsChanged, 0, 1);
                plugin.set(kResonance, 1.0f);
                // A sixteenth of a second: 2756 frames at 44100 Hz and 12000 at 192000 Hz. At
                // 44100 Hz the 4096 blocking therefore comes down to a single block of 2756.
                const std::vector<double> input = hostileInput(static_cast<size_t>(rate / 16), 3);
                EXPECT_EQ(countNonFinite(render(plugin, entry, input, blocks)), 0u);
            }
        }
    }
}

TEST(Validator, BypassPassesEverythingThroughUnchanged)
{
    for (Entry entry : kEntries) {
        SCOPED_TRACE(entryName(entry));
        Plugin plugin;
        plugin.dispatch(effSetBypass, 0, 1);
        const std::vector<double> input = hostileInput(3000, 4);
        const std::vector<double> output = render(plugin, entry, input, { 333 });
        for (size_t i = 0; i < input.size(); ++i) {
            // The float entry points receive the input already narrowed, so the expected value is
            // narrowed the same way: 1e-310 has to come out as 0.
            const double expected = entry == Entry::doubleReplacing ? input[i] : static_cast<float>(input[i]);
            // NaN never compares equal, not even to itself, so it needs its own check. Infinities
            // go through the plain comparison.
            if (std::isnan(expected)) {
                ASSERT_TRUE(std::isnan(output[i])) << i;
            } else {
                ASSERT_EQ(output[i], expected) << i;
            }
        }
    }
}

TEST(Validator, OutputDoesNotDependOnTheBlockPartition)
{
    const std::vector<double> input = hostileInput(20000, 5);
    for (Entry entry : kEntries) {
        for (int program = 0; program < kProgramCount; ++program) {
            SCOPED_TRACE(testing::Message() << entryName(entry) << " program " << program);
            // Two instances with identical setup, one given all 20000 frames in a single call and
            // the other in irregular pieces, some of them empty. The outputs must match exactly,
            // so neither a block boundary nor an empty block may disturb the state that carries
            // over.
            Plugin whole, split;
            for (Plugin* p : { &whole, &split }) {
                p->dispatch(effSetProgram, 0, program);
                p->dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
                p->dispatch(effMainsChanged, 0, 1);
            }
            // The seed moves with the program, so each program is cut up differently.
            EXPECT_EQ(render(whole, entry, input, { 20000 }), render(split, entry, input, randomBlockSizes(6 + program)));
        }
    }
}

TEST(Validator, AutomationBeforeEveryBlockFromTheAudioThread)
{
    for (Entry entry : kEntries) {
        SCOPED_TRACE(entryName(entry));
        Plugin plugin;
        std::mt19937 generator(7);
        const std::vector<double> input = finiteHostileInput(32, 8);
        for (int block = 0; block < 2000; ++block) {
            // From 0 to 10 changes come before each block of 32 frames, so some blocks start with
            // no change at all.
            setRandomParameters(plugin, generator, static_cast<int>(generator() % 11));
            ASSERT_EQ(countNonFinite(render(plugin, entry, input, { 32 })), 0u) << "block " << block;
        }
        // Looks at the store only once the run is over, after thousands of writes that include
        // out-of-range values.
        expectStoreInvariant(plugin);
    }
}

TEST(Validator, AutomationFromAnotherThreadWhileProcessing)
{
    Plugin plugin;
    std::atomic<bool> done{ false };
    std::thread automation([&] {
        // The generator belongs to this thread; what the two threads share is the plug-in and the
        // flag.
        std::mt19937 generator(9);
        while (!done.load()) setRandomParameters(plugin, generator, 10);
    });
    const std::vector<double> input = finiteHostileInput(32, 10);
    size_t nonFinite = 0;
    for (int block = 0; block < 3000; ++block) nonFinite += countNonFinite(render(plugin, Entry::replacing, input, { 32 }));
    // Must come before the join, since the other thread loops until it sees the flag. Joining
    // before the store is read means that no write can still be under way.
    done = true;
    automation.join();
    EXPECT_EQ(nonFinite, 0u);
    expectStoreInvariant(plugin);
}

TEST(Validator, ReconfigurationWithoutSuspend)
{
    Plugin plugin;
    EXPECT_EQ(plugin.dispatch(effOpen), 0);
    EXPECT_EQ(plugin.dispatch(effOpen), 0);  // some hosts open twice or three times
    EXPECT_EQ(plugin.dispatch(effOpen), 0);
    plugin.dispatch(effMainsChanged, 0, 1);
    const std::vector<double> input = hostileInput(700, 11);
    const float rates[] = { 44100.0f, 192000.0f, 8000.0f, 96000.0f, 48000.0f };
    // The periods differ on purpose of coverage: rate and block size repeat every 5 rounds, the
    // suspend every 3 and start/stop every 4. In 13 of the 20 rounds the rate changes with no
    // suspend around it.
    for (int round = 0; round < 20; ++round) {
        plugin.dispatch(effSetSampleRate, 0, 0, nullptr, rates[round % 5]);
        plugin.dispatch(effSetBlockSize, 0, 64 << (round % 5));
        if (round % 3 == 0) {
            plugin.dispatch(effMainsChanged, 0, 0);
            plugin.dispatch(effMainsChanged, 0, 1);
        }
        if (round % 4 == 0) plugin.dispatch(effStartProcess);
        // 700 frames do not divide evenly: blocks of 64 give ten full ones and a last one of 60,
        // while 1024 gives a single block of 700.
        EXPECT_EQ(countNonFinite(render(plugin, kEntries[round % 3], input, { 64 << (round % 5) })), 0u);
        if (round % 4 == 0) plugin.dispatch(effStopProcess);
    }
    // Round 19 was the last and chose rates[4], 48000 Hz, so the expected tail is one second at
    // the current rate.
    EXPECT_EQ(plugin.dispatch(effGetTailSize), 48000);
}

TEST(Validator, ParameterAndChunkThreadsAgainstTheAudioThread)
{
    Plugin plugin;
    Plugin donor;
    donor.dispatch(effSetProgram, 0, 3);
    donor.set(kCentre, 0.9f);
    // Saved before the threads start, so the loader hands over the same bytes each time.
    const std::vector<unsigned char> chunk = donor.saveChunk();
    std::atomic<bool> done{ false };
    auto setter = [&](unsigned seed) {
        std::mt19937 generator(seed);
        std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
        // Each pass writes all parameters one by one, while the loader replaces the state as a
        // whole. Reads on the audio thread can fall between any of these.
        while (!done.load())
            for (int32_t i = 0; i < kParameterCount; ++i) plugin.set(i, uniform(generator));
    };
    std::thread first(setter, 12u), second(setter, 13u);
    std::thread loader([&] {
        while (!done.load()) {
            EXPECT_TRUE(plugin.loadChunk(chunk));
            // The bytes are dropped because their content depends on timing; the call is there to
            // run against the setters and the audio thread.
            plugin.saveChunk();
        }
    });
    const std::vector<double> input = finiteHostileInput(256, 14);
    size_t nonFinite = 0;
    // Takes the entry points in turn, so each of them meets the concurrent writes.
    for (int block = 0; block < 500; ++block) nonFinite += countNonFinite(render(plugin, kEntries[block % 3], input, { 256 }));
    done = true;
    first.join();
    second.join();
    loader.join();
    EXPECT_EQ(nonFinite, 0u);
    expectStoreInvariant(plugin);
}

TEST(Validator, SavedStateRestoresByteForByte)
{
    std::mt19937 generator(15);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        Plugin source;
        source.dispatch(effSetProgram, 0, static_cast<intptr_t>(generator() % kProgramCount));
        setRandomParameters(source, generator, 20);
        const std::vector<unsigned char> chunk = source.saveChunk();
        ASSERT_EQ(chunk.size(), 108u);
        // Starts from its own defaults, so any state missing from the chunk could show up as a
        // difference when it is saved again.
        Plugin target;
        ASSERT_TRUE(target.loadChunk(chunk));
        EXPECT_EQ(target.saveChunk(), chunk);

        // Our own buffer, handed straight back.
        void* own = nullptr;
        const intptr_t size = target.dispatch(effGetChunk, 0, 0, &own);
        EXPECT_EQ(target.dispatch(effSetChunk, 0, size, own), 1);
        // Compared with the vector copied from the source, not with the buffer that was just
        // handed back.
        EXPECT_EQ(target.saveChunk(), chunk);
    }
}

TEST(Validator, ForeignAndTruncatedChunksAreRefusedWithNothingChanged)
{
    Plugin plugin;
    plugin.dispatch(effSetProgram, 0, 2);
    const std::vector<unsigned char> before = plugin.saveChunk();
    std::mt19937 generator(16);
    std::vector<std::vector<unsigned char>> refused;
    // Sizes close to the 108 bytes of a real chunk on both sides, but never 108 itself, so the
    // length alone is enough to refuse them.
    for (size_t size : { 0u, 1u, 4u, 50u, 103u, 105u, 107u, 109u, 4096u }) {
        std::vector<unsigned char> bytes(size);
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(generator());
        refused.push_back(bytes);
    }
    std::vector<unsigned char> truncated = before;
    // Keeps a genuine beginning, so a check of the first bytes alone would accept it.
    truncated.resize(100);
    refused.push_back(truncated);
    std::vector<unsigned char> foreign = before;
    // One bit differs and the length is right, so this one can only be refused by its content.
    foreign[0] ^= 0x20;
    refused.push_back(foreign);
    for (const std::vector<unsigned char>& chunk : refused) {
        SCOPED_TRACE(chunk.size());
        // data() of an empty vector may or may not be null, so the null pointer is passed
        // explicitly.
        if (chunk.empty()) {
            EXPECT_EQ(plugin.dispatch(effSetChunk, 0, 0, nullptr), 0);
        } else {
            EXPECT_FALSE(plugin.loadChunk(chunk));
        }
        // Checked after each refusal, so a partial load is pinned to the chunk that caused it.
        EXPECT_EQ(plugin.saveChunk(), before);
    }
}

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>

TEST(Validator, ProcessingLeavesTheCallersFloatingPointControlAlone)
{
    // Control bits only: the six status flags are sticky results of the
    // arithmetic itself, not state the plug-in may set or clear.
    constexpr unsigned kStatusFlags = 0x3F;
    const unsigned hostStates[] = {
        0x1F80,           // the default: all exceptions masked, round to nearest
        0x1F80 | 0x8040,  // flush-to-zero and denormals-are-zero, as some hosts run
        0x1F80 | 0x6000,  // round toward zero
    };
    // Restored after each render, so that the test framework and the next instance's construction
    // run in the test's own mode.
    const unsigned saved = _mm_getcsr();
    for (unsigned state : hostStates) {
        for (Entry entry : kEntries) {
            SCOPED_TRACE(testing::Message() << std::hex << "MXCSR=" << state << " " << entryName(entry));
            Plugin plugin;
            _mm_setcsr(state);
            const std::vector<double> output = render(plugin, entry, hostileInput(5000, 17), { 500 });
            // Read before the restore below, which would otherwise hide any change.
            const unsigned after = _mm_getcsr();
            _mm_setcsr(saved);
            // Denormals-are-zero is bit 0x40, just above the masked flags, so it is still
            // compared: state 0x9FC0 has to come back as 0x9FC0 whatever the low six bits hold.
            EXPECT_EQ(after & ~kStatusFlags, state & ~kStatusFlags);
            EXPECT_EQ(countNonFinite(output), 0u);
        }
    }
}
#endif
