#include "dsp/BlockProcessing.h"

#include "plugin/PluginInstance.h"

namespace {

enum class WriteMode { accumulate, replace };

template <typename Sample, WriteMode mode>
void writeSample(Sample* channel, int32_t i, double v)
{
    if constexpr (mode == WriteMode::accumulate)
        channel[i] += static_cast<Sample>(v);
    else
        channel[i] = static_cast<Sample>(v);
}

template <typename Sample, WriteMode mode>
void processBlock(AEffect* effect, Sample** inputs, Sample** outputs, int32_t sampleFrames)
{
    PluginInstance& instance = *static_cast<PluginInstance*>(effect->object);
    FilterVoice& voice = instance.voice;

    // Parameter changes reach the audio at block boundaries: one copy of the
    // store per call, taken even when there is nothing to process.
    voice.loadTargets(instance.params);
    if (sampleFrames <= 0) return;

    // NaN counts as not bypassed.
    const bool bypassed = voice.targets[kBypass] >= 0.5;
    const Sample* inLeft = inputs ? inputs[0] : nullptr;
    const Sample* inRight = inputs ? inputs[1] : nullptr;
    Sample* outLeft = outputs ? outputs[0] : nullptr;
    Sample* outRight = outputs ? outputs[1] : nullptr;

    for (int32_t i = 0; i < sampleFrames; ++i) {
        // Read the frame's inputs before writing: the host may pass the same
        // buffers for input and output.
        const double left = inLeft ? static_cast<double>(inLeft[i]) : 0.0;
        const double right = inRight ? static_cast<double>(inRight[i]) : left;
        const double mono = inRight ? (right + left) * 0.5 : (left + left) * 0.5;

        const StereoSample wet = voice.processSample(mono);
        instance.displayPosition.store(voice.position, std::memory_order_relaxed);

        if (outLeft) writeSample<Sample, mode>(outLeft, i, bypassed ? left : wet.left);
        if (outRight) writeSample<Sample, mode>(outRight, i, bypassed ? right : wet.right);
    }
}

}  // namespace

void VSTCALLBACK processAccumulating(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames)
{
    processBlock<float, WriteMode::accumulate>(effect, inputs, outputs, sampleFrames);
}

void VSTCALLBACK processReplacing(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames)
{
    processBlock<float, WriteMode::replace>(effect, inputs, outputs, sampleFrames);
}

void VSTCALLBACK processDoubleReplacing(AEffect* effect, double** inputs, double** outputs, int32_t sampleFrames)
{
    processBlock<double, WriteMode::replace>(effect, inputs, outputs, sampleFrames);
}
