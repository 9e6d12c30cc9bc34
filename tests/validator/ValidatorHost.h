/*
 * Wraps one plug-in instance in an object that creates it on construction and closes it on
 * destruction, and turns its function pointers into short calls. GuardedStereo supplies the
 * buffers whose channel pointers go to the process calls, and afterwards tells whether the frames
 * and the space around them were written. expectStoreInvariant reads the parameters back after a
 * test has changed them.
 */
#pragma once
// The validator's side of the conversation: an instance of the real plug-in
// library reached only through its header, and audio buffers with guard zones
// around every channel so that a write past the frame count shows.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "plugin/Parameters.h"
#include "tests/support/PluginLibrary.h"
#include "tests/support/RecordingHost.h"

struct Plugin {
    AEffect* effect = nullptr;

    Plugin()
    {
        const PluginEntry entry = pluginEntry();
        // Stays null if the library did not load. The calls below do not check for that; only
        // close() does.
        if (entry) effect = entry(RecordingHost::callback);
    }
    // Two copies would both close the same effect.
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;
    ~Plugin() { close(); }

    void close()
    {
        if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        // Lets a test close early: the destructor's second call then does nothing.
        effect = nullptr;
    }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) const
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    void set(int32_t index, float value) const { effect->setParameter(effect, index, value); }
    float get(int32_t index) const { return effect->getParameter(effect, index); }

    std::vector<unsigned char> saveChunk() const
    {
        void* data = nullptr;
        const intptr_t size = dispatch(effGetChunk, 0, 0, &data);
        if (size <= 0 || !data) return {};
        const auto* bytes = static_cast<const unsigned char*>(data);
        // Copies the bytes, so the result no longer depends on the plug-in's buffer.
        return { bytes, bytes + size };
    }
    bool loadChunk(const std::vector<unsigned char>& chunk) const
    {
        return dispatch(effSetChunk, 0, static_cast<intptr_t>(chunk.size()),
                        const_cast<unsigned char*>(chunk.data())) == 1;
    }
};

// Every stored value is in [0, 1] and on its parameter's steps.
inline void expectStoreInvariant(const Plugin& plugin)
{
    for (int32_t i = 0; i < kParameterCount; ++i) {
        const double v = plugin.get(i);
        EXPECT_TRUE(v >= 0.0 && v <= 1.0) << "parameter " << i << " holds " << v;
        const int32_t steps = kParameterInfo[i].steps;
        if (steps != 0) {
            // The comparison is exact: with 4 steps, 0.5 gives 2 and passes, while 0.3 gives about
            // 1.2 and fails.
            EXPECT_EQ(v * steps, std::round(v * steps)) << "parameter " << i << " off its steps: " << v;
        }
    }
}

template <typename Sample>
struct GuardedStereo {
    static constexpr size_t kGuard = 16;
    static constexpr Sample kSentinel = static_cast<Sample>(-1234.5);  // no plug-in output is ever exactly this

    size_t frames;
    std::vector<Sample> left, right;
    // Point past the front guard into the vectors, which must therefore not be resized.
    Sample* channels[2];

    explicit GuardedStereo(size_t frameCount, Sample fill = kSentinel)
        : frames(frameCount), left(frameCount + 2 * kGuard, kSentinel), right(frameCount + 2 * kGuard, kSentinel)
    {
        for (size_t i = 0; i < frames; ++i) left[kGuard + i] = right[kGuard + i] = fill;
        channels[0] = left.data() + kGuard;
        channels[1] = right.data() + kGuard;
    }

    Sample* const* data() { return channels; }
    Sample** pointers() { return channels; }

    bool guardsIntact() const
    {
        for (size_t i = 0; i < kGuard; ++i) {
            // The rear guard starts right after the last frame: with 4 frames, samples 16 to 19
            // are data and 20 to 35 are guard.
            if (!same(left[i]) || !same(right[i]) || !same(left[kGuard + frames + i]) || !same(right[kGuard + frames + i]))
                return false;
        }
        return true;
    }
    bool anyLeftUnwritten() const
    {
        for (size_t i = 0; i < frames; ++i)
            if (same(channels[0][i]) || same(channels[1][i])) return true;
        return false;
    }
    static bool same(Sample v) { return std::memcmp(&v, &kSentinel, sizeof v) == 0; }
};
