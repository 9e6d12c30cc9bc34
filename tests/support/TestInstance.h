#pragma once
// An instance made through the same path VSTPluginMain takes, closed with
// effClose when the test ends.

#include "plugin/PluginInstance.h"
#include "tests/support/RecordingHost.h"

struct TestInstance {
    AEffect* effect = createPluginInstance(RecordingHost::callback);

    TestInstance() = default;
    TestInstance(const TestInstance&) = delete;
    TestInstance& operator=(const TestInstance&) = delete;
    ~TestInstance()
    {
        if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }

    PluginInstance& instance() const { return instanceOf(effect); }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) const
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    double stored(int32_t index) const { return instance().params[index].load(); }
};
