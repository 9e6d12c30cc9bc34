#pragma once
// The VST2 plug-in library, driven as a VST2 host drives it: what the
// plug-in in another format must say, save and sound like.

#include <gtest/gtest.h>

#include <vector>

#include "plugin/VstAbi.h"
#include "tests/support/PluginLibrary.h"
#include "tests/support/RecordingHost.h"

struct Vst2Reference {
    AEffect* effect = nullptr;

    Vst2Reference()
    {
        const PluginEntry entry = pluginEntry();
        if (entry != nullptr) effect = entry(RecordingHost::callback);
    }
    Vst2Reference(const Vst2Reference&) = delete;
    Vst2Reference& operator=(const Vst2Reference&) = delete;
    ~Vst2Reference()
    {
        if (effect != nullptr) dispatch(effClose);
    }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) const
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    std::vector<unsigned char> chunk() const
    {
        void* data = nullptr;
        const intptr_t size = dispatch(effGetChunk, 0, 0, &data);
        const auto* bytes = static_cast<const unsigned char*>(data);
        return bytes != nullptr ? std::vector<unsigned char>(bytes, bytes + size) : std::vector<unsigned char>{};
    }
    // As a VST2 host starts playing.
    void start(float sampleRate) const
    {
        dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
        dispatch(effMainsChanged, 0, 1);
        dispatch(effStartProcess);
    }
};
