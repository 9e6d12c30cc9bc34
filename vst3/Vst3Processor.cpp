// IAudioProcessor: setup and the process call. Every sample goes through the
// VST2 plug-in's own process entry points; a block is cut where the host's
// parameter changes fall, and each change is stored just before the piece
// it begins, as a VST2 host that sets a parameter between two calls would.

#include <algorithm>
#include <cmath>

#include "dsp/BlockProcessing.h"
#include "vst3/Vst3Plugin.h"

namespace {

// More queues than parameters: a host that sends more has sent some twice,
// and the extra ones are passed over.
constexpr int32_t kMostQueues = 32;

// One host queue, read front to back as the block advances.
struct QueueCursor {
    IParamValueQueue* queue = nullptr;
    ParamID id = 0;
    int32_t pointCount = 0;
    int32_t nextPoint = 0;
    int32_t nextOffset = 0;  // of nextPoint
    ParamValue nextValue = 0.0;
};

// Reads the point the cursor stands on; a point the host cannot give ends
// the queue.
void readPoint(QueueCursor& cursor)
{
    while (cursor.nextPoint < cursor.pointCount) {
        int32_t offset = 0;
        ParamValue value = 0.0;
        if (cursor.queue->vtbl->getPoint(cursor.queue, cursor.nextPoint, offset, value) == kResultOk) {
            cursor.nextOffset = std::max(offset, 0);
            cursor.nextValue = value;
            return;
        }
        cursor.pointCount = cursor.nextPoint;
    }
}

int32_t openCursors(IParameterChanges* changes, QueueCursor (&cursors)[kMostQueues])
{
    if (changes == nullptr) return 0;
    const int32_t queueCount = std::min(changes->vtbl->getParameterCount(changes), kMostQueues);
    int32_t open = 0;
    for (int32_t i = 0; i < queueCount; ++i) {
        IParamValueQueue* queue = changes->vtbl->getParameterData(changes, i);
        if (queue == nullptr) continue;
        QueueCursor& cursor = cursors[open++];
        cursor = QueueCursor{ queue, queue->vtbl->getParameterId(queue), std::max(queue->vtbl->getPointCount(queue), 0) };
        readPoint(cursor);
    }
    return open;
}

// Applies every point at or before `frame` and returns where the next one
// falls, `end` when none does before it.
int32_t applyPointsUpTo(Vst3Plugin& plugin, QueueCursor* cursors, int32_t count, int32_t frame, int32_t end)
{
    int32_t next = end;
    for (int32_t i = 0; i < count; ++i) {
        QueueCursor& cursor = cursors[i];
        while (cursor.nextPoint < cursor.pointCount && cursor.nextOffset <= frame) {
            applyHostValue(plugin, cursor.id, cursor.nextValue);
            ++cursor.nextPoint;
            readPoint(cursor);
        }
        if (cursor.nextPoint < cursor.pointCount) next = std::min(next, cursor.nextOffset);
    }
    return next;
}

// The host's buses as the VST2 entry points take them: a missing bus,
// array or channel is a null pointer there too. A mono bus is the left
// channel alone, which the plug-in reads as both inputs and writes once.
struct Channels {
    void* inputs[2] = {};
    void* outputs[2] = {};
};

Channels channelsOf(const ProcessData& data)
{
    Channels channels;
    const bool doubles = data.symbolicSampleSize == kSample64;
    const auto take = [doubles](const AudioBusBuffers* bus, int32_t busCount, void* (&into)[2]) {
        if (bus == nullptr || busCount < 1) return;
        void** buffers = doubles ? reinterpret_cast<void**>(bus->channelBuffers64) : reinterpret_cast<void**>(bus->channelBuffers32);
        if (buffers == nullptr) return;
        for (int32_t c = 0; c < std::min(bus->numChannels, 2); ++c) into[c] = buffers[c];
    };
    take(data.inputs, data.numInputs, channels.inputs);
    take(data.outputs, data.numOutputs, channels.outputs);
    return channels;
}

template <typename Sample>
Sample* at(void* channel, int32_t frame)
{
    return channel != nullptr ? static_cast<Sample*>(channel) + frame : nullptr;
}

void processPiece(AEffect* effect, const Channels& channels, bool doubles, int32_t start, int32_t count)
{
    if (doubles) {
        double* inputs[2] = { at<double>(channels.inputs[0], start), at<double>(channels.inputs[1], start) };
        double* outputs[2] = { at<double>(channels.outputs[0], start), at<double>(channels.outputs[1], start) };
        processDoubleReplacing(effect, inputs, outputs, count);
    } else {
        float* inputs[2] = { at<float>(channels.inputs[0], start), at<float>(channels.inputs[1], start) };
        float* outputs[2] = { at<float>(channels.outputs[0], start), at<float>(channels.outputs[1], start) };
        processReplacing(effect, inputs, outputs, count);
    }
}

// After a program change, every value it set, at the block's start.
void tellProgramValues(Vst3Plugin& plugin, IParameterChanges* out)
{
    if (out == nullptr || !plugin.programValuesToTell.exchange(false)) return;
    PluginInstance& instance = plugin.instance();
    for (int32_t i = 0; i < kParameterCount; ++i) {
        const ParamID id = static_cast<ParamID>(i);
        int32_t queueIndex = 0;
        IParamValueQueue* queue = out->vtbl->addParameterData(out, id, queueIndex);
        if (queue == nullptr) continue;
        int32_t pointIndex = 0;
        queue->vtbl->addPoint(queue, 0, instance.params[i].load(std::memory_order_relaxed), pointIndex);
    }
}

bool isSilent(void* channel, bool doubles, int32_t frames)
{
    if (channel == nullptr) return true;
    for (int32_t i = 0; i < frames; ++i)
        if (doubles ? static_cast<double*>(channel)[i] != 0.0 : static_cast<float*>(channel)[i] != 0.0f) return false;
    return true;
}

// A silent input does not make a silent output: the filter rings on after
// loud input. The output is flagged only when it is silent, which is checked
// only when the host flagged every input channel so.
void flagSilentOutput(ProcessData& data, const Channels& channels, bool doubles, int32_t frames)
{
    if (data.outputs == nullptr || data.numOutputs < 1) return;
    AudioBusBuffers& output = data.outputs[0];
    output.silenceFlags = 0;
    if (data.inputs == nullptr || data.numInputs < 1 || data.inputs[0].numChannels < 1) return;
    const uint64_t allInputChannels = (uint64_t{ 1 } << std::min(data.inputs[0].numChannels, 63)) - 1;
    if ((data.inputs[0].silenceFlags & allInputChannels) != allInputChannels) return;
    for (void* channel : channels.outputs)
        if (!isSilent(channel, doubles, frames)) return;
    output.silenceFlags = (uint64_t{ 1 } << std::clamp(output.numChannels, 0, 63)) - 1;
}

bool isSupportedArrangement(SpeakerArrangement arrangement)
{
    return arrangement == kArrangementStereo || arrangement == kArrangementMono;
}

// Stereo in and out, or mono in and out; nothing else.
tresult VST3CALL setBusArrangements(void* self, SpeakerArrangement* inputs, int32_t numIns,
                                    SpeakerArrangement* outputs, int32_t numOuts)
{
    Vst3Plugin& plugin = pluginOf(self);
    if (plugin.active || inputs == nullptr || outputs == nullptr || numIns != 1 || numOuts != 1) return kResultFalse;
    if (inputs[0] != outputs[0] || !isSupportedArrangement(inputs[0])) return kResultFalse;
    plugin.arrangement = inputs[0];
    return kResultTrue;
}

tresult VST3CALL getBusArrangement(void* self, int32_t dir, int32_t index, SpeakerArrangement& arrangement)
{
    if ((dir != kDirectionInput && dir != kDirectionOutput) || index != 0) return kInvalidArgument;
    arrangement = pluginOf(self).arrangement;
    return kResultOk;
}

tresult VST3CALL canProcessSampleSize(void*, int32_t symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue : kResultFalse;
}

uint32_t VST3CALL getLatencySamples(void*)
{
    return 0;
}

// The rates the VST2 plug-in takes, passed as it gets them; it keeps its
// old rate when it refuses one.
tresult VST3CALL setupProcessing(void* self, ProcessSetup& setup)
{
    Vst3Plugin& plugin = pluginOf(self);
    if (plugin.active) return kResultFalse;
    if (setup.symbolicSampleSize != kSample32 && setup.symbolicSampleSize != kSample64) return kResultFalse;
    if (!(std::isfinite(setup.sampleRate) && setup.sampleRate > 0.0)) return kResultFalse;
    const auto rate = static_cast<float>(setup.sampleRate);
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    if (plugin.instance().hostSampleRate != static_cast<double>(rate)) return kResultFalse;
    plugin.maxSamplesPerBlock = std::max(setup.maxSamplesPerBlock, 0);
    return kResultOk;
}

tresult VST3CALL setProcessing(void* self, TBool state)
{
    Vst3Plugin& plugin = pluginOf(self);
    if (!plugin.active) return kNotInitialized;
    const bool processing = state != 0;
    if (plugin.processing.exchange(processing) == processing) return kResultOk;
    plugin.dispatch(processing ? effStartProcess : effStopProcess);
    return kResultOk;
}

tresult VST3CALL process(void* self, ProcessData& data)
{
    Vst3Plugin& plugin = pluginOf(self);
    if (!plugin.active) return kNotInitialized;
    if (data.symbolicSampleSize != kSample32 && data.symbolicSampleSize != kSample64) return kInvalidArgument;
    const bool doubles = data.symbolicSampleSize == kSample64;
    // A host that passes more frames than it promised is held to its promise.
    const int32_t frames = std::clamp(data.numSamples, 0, plugin.maxSamplesPerBlock);
    const Channels channels = channelsOf(data);

    QueueCursor cursors[kMostQueues];
    const int32_t queueCount = openCursors(data.inputParameterChanges, cursors);
    int32_t start = 0;
    while (start < frames) {
        const int32_t end = applyPointsUpTo(plugin, cursors, queueCount, start, frames);
        processPiece(plugin.effect, channels, doubles, start, end - start);
        start = end;
    }
    // What falls at or after the block's end, and everything of a flush.
    applyPointsUpTo(plugin, cursors, queueCount, INT32_MAX, frames);
    if (frames > 0) flagSilentOutput(data, channels, doubles, frames);
    tellProgramValues(plugin, data.outputParameterChanges);
    return kResultOk;
}

// A resonance of Q 6 at the lowest cutoff, 80 Hz, decays by 60 dB in about
// 0.16 s; one second covers it at every setting with room to spare.
uint32_t VST3CALL getTailSamples(void* self)
{
    return static_cast<uint32_t>(pluginOf(self).dispatch(effGetTailSize));
}

uint32_t VST3CALL getProcessContextRequirements(void*)
{
    return 0;
}

}  // namespace

const IAudioProcessorVtbl kAudioProcessorVtbl = {
    pluginQueryInterface,
    pluginAddRef,
    pluginRelease,
    setBusArrangements,
    getBusArrangement,
    canProcessSampleSize,
    getLatencySamples,
    setupProcessing,
    setProcessing,
    process,
    getTailSamples,
};

const IProcessContextRequirementsVtbl kContextRequirementsVtbl = {
    pluginQueryInterface,
    pluginAddRef,
    pluginRelease,
    getProcessContextRequirements,
};
