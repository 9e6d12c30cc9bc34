#include "plugin/PluginInstance.h"

#include <cstddef>
#include <new>

#include "dsp/BlockProcessing.h"
#include "plugin/Dispatcher.h"
#include "plugin/ProductVersion.h"

// The header is the first member: the host's pointer is the instance's address.
static_assert(offsetof(PluginInstance, effect) == 0);

namespace {

constexpr int32_t kPluginVersion = kProductVersionNumber;
constexpr double kInitialSampleRate = 44100.0;

void fillHeader(PluginInstance& instance)
{
    AEffect& e = instance.effect;
    e.magic = kEffectMagic;
    e.dispatcher = dispatcher;
    e.process = processAccumulating;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
    e.numPrograms = 5;
    e.numParams = kParameterCount;
    e.numInputs = 2;
    e.numOutputs = 2;
    e.flags = effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks | effFlagsCanDoubleReplacing;
    e.ioRatio = 1.0f;
    e.object = &instance;
    e.user = nullptr;
    e.uniqueID = kPluginUniqueId;
    e.version = kPluginVersion;
    e.processReplacing = processReplacing;
    e.processDoubleReplacing = processDoubleReplacing;
}

}  // namespace

AEffect* createPluginInstance(audioMasterCallback hostCallback)
{
    if (!hostCallback) return nullptr;
    if (hostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;

    PluginInstance* instance = new (std::nothrow) PluginInstance;
    if (!instance) return nullptr;
    instance->hostCallback = hostCallback;
    for (int32_t i = 0; i < kParameterCount; ++i)
        instance->params[i].store(kParameterInfo[i].defaultValue, std::memory_order_seq_cst);
    instance->voice.targets = defaultParameterVector();
    instance->voice.prepare(kInitialSampleRate);
    fillHeader(*instance);
    return &instance->effect;
}

float VSTCALLBACK getParameter(AEffect* effect, int32_t index)
{
    if (!isParameterIndex(index)) return 0.0f;
    return static_cast<float>(instanceOf(effect).params[index].load(std::memory_order_relaxed));
}

void VSTCALLBACK setParameter(AEffect* effect, int32_t index, float value)
{
    if (!isParameterIndex(index)) return;
    instanceOf(effect).params[index].store(sanitizeParameter(index, value), std::memory_order_relaxed);
}
