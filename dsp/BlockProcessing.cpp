#include "dsp/BlockProcessing.h"

#include <algorithm>

#include "plugin/PluginInstance.h"

namespace {

constexpr int32_t kFramesPerPass = 512;

enum class WriteMode { accumulate, replace };

// (right + left) / 2 in double precision; a missing channel counts as the
// other one when left is missing from a pair, as silence otherwise. Each case
// is a loop of its own, so that each vectorises.
template <typename Sample>
void mixToMono(const Sample* left, const Sample* right, double* mono, int32_t count)
{
    if (left) {
        const Sample* other = right ? right : left;
        for (int32_t j = 0; j < count; ++j) mono[j] = (static_cast<double>(other[j]) + static_cast<double>(left[j])) * 0.5;
    } else if (right) {
        for (int32_t j = 0; j < count; ++j) mono[j] = (static_cast<double>(right[j]) + 0.0) * 0.5;
    } else {
        for (int32_t j = 0; j < count; ++j) mono[j] = 0.0;
    }
}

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

    // The voice runs a pass of frames at a time; each pass reads all its
    // inputs before it writes any output, since the host may pass the same
    // buffers for input and output.
    double mono[kFramesPerPass];
    double wet[kFramesPerPass];
    for (int32_t start = 0; start < sampleFrames; start += kFramesPerPass) {
        const int32_t count = std::min(kFramesPerPass, sampleFrames - start);
        mixToMono(inLeft ? inLeft + start : nullptr, inRight ? inRight + start : nullptr, mono, count);

        voice.processBlock(mono, wet, count);
        // The paint is the only reader and shows the latest value; once per
        // pass is as good as once per frame to it.
        instance.displayPosition.store(voice.position, std::memory_order_relaxed);

        if (bypassed) {
            for (int32_t j = start; j < start + count; ++j) {
                // Both inputs of a frame are read before either output is written.
                const double left = inLeft ? static_cast<double>(inLeft[j]) : 0.0;
                const double right = inRight ? static_cast<double>(inRight[j]) : left;
                if (outLeft) writeSample<Sample, mode>(outLeft, j, left);
                if (outRight) writeSample<Sample, mode>(outRight, j, right);
            }
        } else {
            // Channel by channel: loops that vectorise. The voice's output is
            // already out of the way of any input the host shares with it.
            for (Sample* channel : { outLeft, outRight })
                if (channel)
                    for (int32_t j = start; j < start + count; ++j) writeSample<Sample, mode>(channel, j, wet[j - start]);
        }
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
