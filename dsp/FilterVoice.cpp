#include "dsp/FilterVoice.h"

#include <algorithm>
#include <bit>
#include <cmath>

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
    bool fastRange;
    bool lfoMode;
    double controlCoeff;  // 1 - m of the 3 ms control glide
};

BlockSettings settingsOf(const FilterVoice& voice)
{
    return {
        std::round(2.0 * voice.targets[kWaveform]),  // halves away from zero
        voice.targets[kRange] >= 0.5,
        voice.targets[kMode] >= 0.5,
        controlGlideCoeff(voice.sampleRate),
    };
}

bool sameBits(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Trapezoidal state-variable filter: two integrators updated from the states
// of the previous sample; then blend and output gain. A non-finite result
// clears the filter and gives silence for this sample.
double filterFrame(double& bandState, double& lowState, double u, double a1, double a2, double a3,
                   double dryGain, double wetGain, double gain)
{
    const double w = u - lowState;
    const double bp = a1 * bandState + a2 * w;
    const double lp = (a2 * bandState + lowState) + a3 * w;
    bandState = 2.0 * bp - bandState;
    lowState = 2.0 * lp - lowState;
    // Scaling the band-pass by k (inside wetGain) gives the filtered path
    // unity gain at the cutoff, whatever the resonance.
    const double out = gain * (dryGain * u + wetGain * bp);
    if (isFinite(out)) return out;
    bandState = 0.0;
    lowState = 0.0;
    return 0.0;
}

// The eleven glides over one chunk. A glide whose next value equals its
// current one bit for bit has reached its fixed point and stays there; the
// glides the voice reads are written out for every frame either way.
void glidePass(FilterVoice& voice, VoiceChunk& c)
{
    struct ReadGlide {
        ParameterIndex index;
        double* values;
        bool* moving;
    };
    bool depthMoving = false, blendMoving = false;
    const ReadGlide read[] = {
        { kRate, c.smoothedRate, &c.rateMoving },
        { kCentre, c.smoothedCentre, &c.centreMoving },
        { kDepth, c.smoothedDepth, &depthMoving },
        { kBlend, c.smoothedBlend, &blendMoving },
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
            std::fill(glide.values, glide.values + n, s);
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
    c.sweepMoving = c.centreMoving || depthMoving || c.resonanceMoving;
}

// The LFO phase and the control glide: two short recurrences, frame by frame.
void modulationPass(FilterVoice& voice, VoiceChunk& c, const BlockSettings& settings)
{
    const int32_t n = c.frames;
    if (c.rateMoving) {
        runPhaseStepPass(c);
    } else {
        std::fill(c.phaseStep, c.phaseStep + n,
                  phaseStep(c.smoothedRate[0], settings.fastRange, settings.shape != 0.0, voice.sampleRate));
    }

    double p = voice.lfoPhase;
    double ctl = voice.control;
    if (settings.lfoMode) {
        for (int32_t j = 0; j < n; ++j) {
            const double lfo = lfoValue(settings.shape, p);
            p = advancePhase(p, c.phaseStep[j]);
            c.control[j] = ctl = glideStep(lfo, ctl, settings.controlCoeff);
        }
        c.sweepMoving = true;
    } else if (sameBits(glideStep(0.0, ctl, settings.controlCoeff), ctl)) {
        for (int32_t j = 0; j < n; ++j) p = advancePhase(p, c.phaseStep[j]);
        std::fill(c.control, c.control + n, ctl);
    } else {
        for (int32_t j = 0; j < n; ++j) {
            p = advancePhase(p, c.phaseStep[j]);
            c.control[j] = ctl = glideStep(0.0, ctl, settings.controlCoeff);
        }
        c.sweepMoving = true;
    }
    voice.lfoPhase = p;
    voice.control = ctl;
}

void filterPass(FilterVoice& voice, const VoiceChunk& c, double* output)
{
    double band = voice.bandState;
    double low = voice.lowState;
    for (int32_t j = 0; j < c.frames; ++j)
        output[j] = filterFrame(band, low, c.u[j], c.a1[j], c.a2[j], c.a3[j], c.dryGain[j], c.wetGain[j], c.outputGain[j]);
    voice.bandState = band;
    voice.lowState = low;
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
    const double lfo = lfoValue(settings.shape, p);
    lfoPhase = advancePhase(p, phaseStep(smoothed[kRate], settings.fastRange, settings.shape != 0.0, fs));
    control = glideStep(settings.lfoMode ? lfo : 0.0, control, settings.controlCoeff);

    const double fc = cutoffHz(centreHz(smoothed[kCentre]), depthOctaves(smoothed[kDepth]), control, upperCutoffHz(fs));
    position = positionOf(fc);

    const double g = prewarpGain(fc, fs);
    const double k = dampingK(smoothed[kResonance]);
    const double a1 = 1.0 / ((g + k) * g + 1.0);
    const double a2 = g * a1;
    const double a3 = g * a2;

    const double u = xi * inputGain(smoothed[kInput]);
    const double b = smoothed[kBlend];
    const double out = filterFrame(bandState, lowState, u, a1, a2, a3, 1.0 - b, b * k, outputGain(smoothed[kOutput]));
    return { out, out };
}

void FilterVoice::processBlock(const double* input, double* output, int32_t frames)
{
    if (frames <= 0) return;
    const VoiceFloatMode floatMode;
    const BlockSettings settings = settingsOf(*this);

    VoiceChunk chunk;
    chunk.sampleRate = sampleRate;
    chunk.upperHz = upperCutoffHz(sampleRate);
    chunk.fastRange = settings.fastRange;
    chunk.saw = settings.shape != 0.0;

    for (int32_t start = 0; start < frames; start += kChunkFrames) {
        chunk.frames = std::min(kChunkFrames, frames - start);
        for (int32_t j = 0; j < chunk.frames; ++j) chunk.limitedInput[j] = limitInput(input[start + j]);
        glidePass(*this, chunk);
        modulationPass(*this, chunk, settings);
        runCoefficientPass(chunk);
        filterPass(*this, chunk, output + start);
    }
    position = positionOf(chunk.lastCutoffHz);
}
