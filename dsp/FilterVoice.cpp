#include "dsp/FilterVoice.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "dsp/CpuFeatures.h"
#include "dsp/VoiceFloatMode.h"
#include "dsp/VoiceChunk.h"
#include "dsp/VoiceFormulas.h"

using namespace voiceformulas;

namespace {

constexpr double kFallbackSampleRate = 44100.0;
constexpr double kParameterGlideSeconds = 0.005;

// Per-block settings: the switch-like parameters act through their targets,
// which do not change within a call.
struct BlockSettings {
    double shape;  // 0 triangle, 1 rising saw, otherwise falling saw
    LfoShape lfoShape;
    bool fastRange;
    bool lfoMode;
    double controlCoeff;  // 1 - m of the 3 ms control glide
};

BlockSettings settingsOf(const FilterVoice& voice)
{
    const double shape = std::round(2.0 * voice.targets[kWaveform]);  // halves away from zero
    return {
        shape,
        lfoShapeOf(shape),
        voice.targets[kRange] >= 0.5,
        voice.targets[kMode] >= 0.5,
        controlGlideCoeff(voice.sampleRate),
    };
}

bool sameBits(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// The eleven glides over one chunk. A glide whose next value equals its
// current one bit for bit has reached its fixed point and stays there: it is
// written to frame 0 only.
void glidePass(FilterVoice& voice, VoiceChunk& c)
{
    struct ReadGlide {
        ParameterIndex index;
        double* values;
        bool* moving;
    };
    const ReadGlide read[] = {
        { kRate, c.smoothedRate, &c.rateMoving },
        { kCentre, c.smoothedCentre, &c.centreMoving },
        { kDepth, c.smoothedDepth, &c.depthMoving },
        { kBlend, c.smoothedBlend, &c.blendMoving },
        { kResonance, c.smoothedResonance, &c.resonanceMoving },
        { kInput, c.smoothedInput, &c.inputMoving },
        { kOutput, c.smoothedOutput, &c.outputMoving },
    };
    const double coeff = voice.smoothingCoeff;
    const int32_t n = c.frames;
    for (const ReadGlide& glide : read) {
        const double target = voice.targets[glide.index];
        double s = voice.smoothed[glide.index];
        *glide.moving = !sameBits(glideStep(target, s, coeff), s);
        if (*glide.moving) {
            for (int32_t j = 0; j < n; ++j) glide.values[j] = s = glideStep(target, s, coeff);
        } else {
            glide.values[0] = s;
        }
        voice.smoothed[glide.index] = s;
    }
    // The switch-like parameters glide too, though only their targets are read.
    for (const ParameterIndex index : { kBypass, kWaveform, kMode, kRange }) {
        const double target = voice.targets[index];
        double s = voice.smoothed[index];
        if (sameBits(glideStep(target, s, coeff), s)) continue;
        for (int32_t j = 0; j < n; ++j) s = glideStep(target, s, coeff);
        voice.smoothed[index] = s;
    }
    c.sweepMoving = c.centreMoving || c.depthMoving || c.resonanceMoving;
}

// One frame of the LFO and the control glide, in processSample's order.
inline void modulationFrame(double& p, double& ctl, double step, const BlockSettings& settings)
{
    const double lfo = lfoValue(settings.lfoShape, p);
    p = advancePhase(p, step);
    ctl = glideStep(settings.lfoMode ? lfo : 0.0, ctl, settings.controlCoeff);
}

// Everything of a chunk that comes before its modulation: the glides and the
// LFO's phase steps.
void beginChunk(FilterVoice& voice, VoiceChunk& c, const BlockSettings& settings, const double* input, int32_t frames)
{
    c.frames = frames;
    c.input = input;
    glidePass(voice, c);
    if (c.rateMoving) {
        runPhaseStepPass(c);
    } else {
        std::fill(c.phaseStep, c.phaseStep + frames,
                  phaseStep(c.smoothedRate[0], settings.fastRange, settings.shape != 0.0, voice.sampleRate));
    }
    // In manual mode the control glide settles on its fixed point near 0, and
    // from then on leaves the cutoff where it is.
    const bool controlMoving =
        settings.lfoMode || !sameBits(glideStep(0.0, voice.control, settings.controlCoeff), voice.control);
    c.sweepMoving = c.sweepMoving || controlMoving;
}

// The modulation of a whole chunk on its own: the first chunk of a block.
void modulationPass(FilterVoice& voice, VoiceChunk& c, const BlockSettings& settings)
{
    double p = voice.lfoPhase;
    double ctl = voice.control;
    for (int32_t j = 0; j < c.frames; ++j) {
        modulationFrame(p, ctl, c.phaseStep[j], settings);
        c.control[j] = ctl;
    }
    voice.lfoPhase = p;
    voice.control = ctl;
}

// The filter of one chunk, and with it the modulation of the next chunk, if
// any, frame by frame side by side. The two recurrences are independent, so
// the processor overlaps their latencies instead of paying for both. Gains
// that hold for the chunk are read once, not in every frame.
template <bool kGainsMoving>
void filterPassWith(FilterVoice& voice, const VoiceChunk& current, double* output, VoiceChunk* next,
                    const BlockSettings& settings)
{
    double band = voice.bandState;
    double low = voice.lowState;
    const double dryGain = current.dryGain[0];
    const double wetGain = current.wetGain[0];
    const double outputGain = current.outputGain[0];
    auto filterFrameAt = [&](int32_t j) {
        return filterFrame(band, low, current.u[j], { current.a1Doubled[j], current.a2Doubled[j], current.a3Doubled[j] },
                           kGainsMoving ? current.dryGain[j] : dryGain, kGainsMoving ? current.wetGain[j] : wetGain,
                           kGainsMoving ? current.outputGain[j] : outputGain);
    };
    int32_t j = 0;
    if (next) {
        double p = voice.lfoPhase;
        double ctl = voice.control;
        for (; j < current.frames && j < next->frames; ++j) {
            output[j] = filterFrameAt(j);
            modulationFrame(p, ctl, next->phaseStep[j], settings);
            next->control[j] = ctl;
        }
        for (int32_t m = j; m < next->frames; ++m) {
            modulationFrame(p, ctl, next->phaseStep[m], settings);
            next->control[m] = ctl;
        }
        voice.lfoPhase = p;
        voice.control = ctl;
    }
    for (; j < current.frames; ++j) output[j] = filterFrameAt(j);
    voice.bandState = band;
    voice.lowState = low;
}

void filterPass(FilterVoice& voice, const VoiceChunk& current, double* output, VoiceChunk* next,
                const BlockSettings& settings)
{
    if (current.gainsMoving)
        filterPassWith<true>(voice, current, output, next, settings);
    else
        filterPassWith<false>(voice, current, output, next, settings);
}

}  // namespace

void FilterVoice::loadTargets(const ParameterStore& params)
{
    for (size_t i = 0; i < targets.size(); ++i) targets[i] = params[i].load(std::memory_order_relaxed);
}

void FilterVoice::prepare(double rate)
{
    sampleRate = (std::isfinite(rate) && rate >= 8000.0) ? rate : kFallbackSampleRate;
    smoothingCoeff = 1.0 - std::exp(-1.0 / (kParameterGlideSeconds * sampleRate));
    // The processor is asked once per process, behind a guard that may lock:
    // asked here, on the host's dispatcher thread, the audio thread never
    // waits on it.
    static_cast<void>(cpuHasAvx2());
    reset();
}

void FilterVoice::reset()
{
    smoothed = targets;
    lfoPhase = 0.0;
    bandState = 0.0;
    lowState = 0.0;
    control = 0.0;
    position = targets[kCentre];
}

StereoSample FilterVoice::processSample(double x)
{
    const VoiceFloatMode floatMode;
    const double fs = sampleRate;
    const BlockSettings settings = settingsOf(*this);

    const double xi = limitInput(x);
    for (size_t i = 0; i < smoothed.size(); ++i) smoothed[i] = glideStep(targets[i], smoothed[i], smoothingCoeff);

    const double p = lfoPhase;
    const double lfo = lfoValue(settings.lfoShape, p);
    lfoPhase = advancePhase(p, phaseStep(smoothed[kRate], settings.fastRange, settings.shape != 0.0, fs));
    control = glideStep(settings.lfoMode ? lfo : 0.0, control, settings.controlCoeff);

    const double fc = cutoffHz(centreOctaves(smoothed[kCentre]), depthOctaves(smoothed[kDepth]), control, upperCutoffHz(fs));
    position = positionOf(fc);

    const double k = dampingK(smoothed[kResonance]);
    const FilterCoefficients a = filterCoefficientsAt(fc, kPi / fs, k);
    const double u = xi * inputGain(smoothed[kInput]);
    const double b = smoothed[kBlend];
    const double out = filterFrame(bandState, lowState, u, a, 1.0 - b, wetGainHalved(b, k), outputGain(smoothed[kOutput]));
    return { out, out };
}

void FilterVoice::processBlock(const double* input, double* output, int32_t frames)
{
    if (frames <= 0) return;
    const VoiceFloatMode floatMode;
    const BlockSettings settings = settingsOf(*this);

    // Two chunks in flight: while one is filtered, the next is modulated.
    VoiceChunk chunks[2];
    for (VoiceChunk& c : chunks) {
        c.sampleRate = sampleRate;
        c.piOverFs = kPi / sampleRate;
        c.upperHz = upperCutoffHz(sampleRate);
        c.fastRange = settings.fastRange;
        c.saw = settings.shape != 0.0;
    }
    VoiceChunk* current = &chunks[0];
    VoiceChunk* next = &chunks[1];

    beginChunk(*this, *current, settings, input, std::min(kChunkFrames, frames));
    modulationPass(*this, *current, settings);
    for (int32_t start = 0;;) {
        runCoefficientPass(*current);
        const int32_t nextStart = start + current->frames;
        const bool more = nextStart < frames;
        if (more) beginChunk(*this, *next, settings, input + nextStart, std::min(kChunkFrames, frames - nextStart));
        filterPass(*this, *current, output + start, more ? next : nullptr, settings);
        if (!more) break;
        start = nextStart;
        std::swap(current, next);
    }
    position = positionOf(current->lastCutoffHz);
}
