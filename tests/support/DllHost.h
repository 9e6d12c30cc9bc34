#pragma once
// The plug-in library as a host reaches it, for tests on every platform:
// instances made through VSTPluginMain of the library loaded beside the test
// program, and everything after that through the AEffect header alone.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "plugin/VstAbi.h"
#include "tests/support/PluginLibrary.h"
#include "tests/support/RecordingHost.h"

// One instance, closed with effClose when it goes out of scope.
struct DllInstance {
    AEffect* effect = nullptr;

    explicit DllInstance(audioMasterCallback callback = RecordingHost::callback)
    {
        if (const PluginEntry entry = pluginEntry()) effect = entry(callback);
    }
    DllInstance(const DllInstance&) = delete;
    DllInstance& operator=(const DllInstance&) = delete;
    DllInstance(DllInstance&& other) noexcept : effect(other.effect) { other.effect = nullptr; }
    ~DllInstance() { close(); }

    void close()
    {
        if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        effect = nullptr;
    }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) const
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    float get(int32_t index) const { return effect->getParameter(effect, index); }
    void set(int32_t index, float value) const { effect->setParameter(effect, index, value); }

    // A text request answered into a generous buffer, as careful hosts ask.
    std::string text(int32_t opcode, int32_t index = 0) const
    {
        char buffer[256] = {};
        dispatch(opcode, index, 0, buffer);
        buffer[sizeof buffer - 1] = '\0';
        return buffer;
    }

    // The chunk copied out at once: the plug-in's buffer lives only until
    // its next effGetChunk.
    std::vector<unsigned char> saveChunk() const
    {
        void* data = nullptr;
        const intptr_t size = dispatch(effGetChunk, 0, 0, &data);
        if (size <= 0 || !data) return {};
        const auto* bytes = static_cast<const unsigned char*>(data);
        return { bytes, bytes + size };
    }
    bool loadChunk(std::vector<unsigned char> chunk) const
    {
        return dispatch(effSetChunk, 0, static_cast<intptr_t>(chunk.size()), chunk.data()) != 0;
    }

    // Suspend and resume: the filter starts again from silence.
    void restart() const
    {
        dispatch(effMainsChanged, 0, 0);
        dispatch(effMainsChanged, 0, 1);
    }
};

// Stereo audio in one of the host's sample types, with the channel-pointer
// array a process call takes.
template <typename Sample>
struct StereoBuffer {
    std::vector<Sample> left, right;
    Sample* channels[2];

    explicit StereoBuffer(size_t frames, Sample fill = Sample(0))
        : left(frames, fill), right(frames, fill), channels{ left.data(), right.data() }
    {
    }
    StereoBuffer(const StereoBuffer& other) : left(other.left), right(other.right), channels{ left.data(), right.data() } {}
    StereoBuffer& operator=(const StereoBuffer&) = delete;
    size_t frames() const { return left.size(); }
};

// processReplacing in blocks of `blockFrames` over the whole buffer, as an
// audio thread plays it.
inline StereoBuffer<float> renderReplacing(const DllInstance& instance, const StereoBuffer<float>& input,
                                           size_t blockFrames)
{
    StereoBuffer<float> output(input.frames());
    for (size_t start = 0; start < input.frames(); start += blockFrames) {
        const int32_t count = static_cast<int32_t>(std::min(blockFrames, input.frames() - start));
        float* in[2] = { const_cast<float*>(input.left.data()) + start, const_cast<float*>(input.right.data()) + start };
        float* out[2] = { output.left.data() + start, output.right.data() + start };
        instance.effect->processReplacing(instance.effect, in, out, count);
    }
    return output;
}
