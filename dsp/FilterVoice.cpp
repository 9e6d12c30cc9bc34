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

// The glides besides Rate. In the first chunk of a block, whose modulation
// runs on its own, those that move are stepped frame by frame beside the
// LFO and the control glide: chains of their own, which the processor runs
// side by side with those. In later chunks the filter of the chunk before
// keeps the processor busy, and they step in the glide pass. Rate always
// steps there, since the LFO's phase steps come from it.
constexpr ParameterIndex kSideGlides[] = { kCentre, kDepth, kBlend, kResonance, kInput, kOutput };
constexpr int32_t kSideGlideCount = static_cast<int32_t>(std::size(kSideGlides));
constexpr double (VoiceChunk::*kSideGlideValues[])[kChunkFrames] = {
    &VoiceChunk::smoothedCentre, &VoiceChunk::smoothedDepth, &VoiceChunk::smoothedBlend,
    &VoiceChunk::smoothedResonance, &VoiceChunk::smoothedInput, &VoiceChunk::smoothedOutput,
};
constexpr bool VoiceChunk::*kSideGlideMoving[] = {
    &VoiceChunk::centreMoving, &VoiceChunk::depthMoving, &VoiceChunk::blendMoving,
    &VoiceChunk::resonanceMoving, &VoiceChunk::inputMoving, &VoiceChunk::outputMoving,
};

// The glides of one chunk. A glide whose next value equals its current one
// bit for bit has reached its fixed point and stays there: it is written to
// frame 0 only.
void glidePass(FilterVoice& voice, VoiceChunk& c, bool sideGlidesWithModulation)
{
    const double coeff = voice.smoothingCoeff;
    const int32_t n = c.frames;
    const double rateTarget = voice.targets[kRate];
    double rate = voice.smoothed[kRate];
    c.rateMoving = !sameBits(glideStep(rateTarget, rate, coeff), rate);
    if (c.rateMoving) {
        for (int32_t j = 0; j < n; ++j) c.smoothedRate[j] = rate = glideStep(rateTarget, rate, coeff);
    } else {
        c.smoothedRate[0] = rate;
    }
    voice.smoothed[kRate] = rate;
    c.sideGlidesPending = false;
    for (int32_t g = 0; g < kSideGlideCount; ++g) {
        const double target = voice.targets[kSideGlides[g]];
        double s = voice.smoothed[kSideGlides[g]];
        double* values = c.*kSideGlideValues[g];
        const bool moving = !sameBits(glideStep(target, s, coeff), s);
        c.*kSideGlideMoving[g] = moving;
        if (!moving) {
            values[0] = s;
        } else if (sideGlidesWithModulation) {
            c.sideGlidesPending = true;
        } else {
            for (int32_t j = 0; j < n; ++j) values[j] = s = glideStep(target, s, coeff);
            voice.smoothed[kSideGlides[g]] = s;
        }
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

// The serial state of a chunk's modulation: the LFO's phase, the control
// glide and the side glides.
struct Modulation {
    double p;
    double ctl;
    double glide[kSideGlideCount];
    double target[kSideGlideCount];
    bool moving[kSideGlideCount];
    double coeff;
};

Modulation beginModulation(const FilterVoice& voice, const VoiceChunk& c)
{
    Modulation m{};
    m.p = voice.lfoPhase;
    m.ctl = voice.control;
    m.coeff = voice.smoothingCoeff;
    if (c.sideGlidesPending) {
        for (int32_t g = 0; g < kSideGlideCount; ++g) {
            m.glide[g] = voice.smoothed[kSideGlides[g]];
            m.target[g] = voice.targets[kSideGlides[g]];
            m.moving[g] = c.*kSideGlideMoving[g];
        }
    }
    return m;
}

void endModulation(FilterVoice& voice, const VoiceChunk& c, const Modulation& m)
{
    voice.lfoPhase = m.p;
    voice.control = m.ctl;
    if (c.sideGlidesPending)
        for (int32_t g = 0; g < kSideGlideCount; ++g) voice.smoothed[kSideGlides[g]] = m.glide[g];
}

// One frame of the LFO and the control glide, in processSample's order, and
// of the side glides that move if they step here.
template <bool kSideGlides>
inline void modulationFrame(Modulation& m, VoiceChunk& c, int32_t j, const BlockSettings& settings)
{
    const double lfo = lfoValue(settings.lfoShape, m.p);
    m.p = advancePhase(m.p, c.phaseStep[j]);
    m.ctl = glideStep(settings.lfoMode ? lfo : 0.0, m.ctl, settings.controlCoeff);
    c.control[j] = m.ctl;
    if (!kSideGlides) return;
    for (int32_t g = 0; g < kSideGlideCount; ++g) {
        if (!m.moving[g]) continue;
        m.glide[g] = glideStep(m.target[g], m.glide[g], m.coeff);
        (c.*kSideGlideValues[g])[j] = m.glide[g];
    }
}

// Everything of a chunk that comes before its modulation: Rate's glide, the
// LFO's phase steps, and which glides move.
void beginChunk(FilterVoice& voice, VoiceChunk& c, const BlockSettings& settings, const double* input, int32_t frames,
                bool firstOfBlock)
{
    c.frames = frames;
    c.input = input;
    glidePass(voice, c, firstOfBlock);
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
    Modulation m = beginModulation(voice, c);
    if (c.sideGlidesPending) {
        for (int32_t j = 0; j < c.frames; ++j) modulationFrame<true>(m, c, j, settings);
    } else {
        for (int32_t j = 0; j < c.frames; ++j) modulationFrame<false>(m, c, j, settings);
    }
    endModulation(voice, c, m);
}

// The filter of one chunk, and with it the modulation of the next chunk, if
// any, frame by frame side by side. The recurrences are independent, so the
// processor overlaps their latencies instead of paying for each. Gains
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
        Modulation m = beginModulation(voice, *next);
        for (; j < current.frames && j < next->frames; ++j) {
            output[j] = filterFrameAt(j);
            modulationFrame<false>(m, *next, j, settings);
        }
        for (int32_t k = j; k < next->frames; ++k) modulationFrame<false>(m, *next, k, settings);
        endModulation(voice, *next, m);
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

    beginChunk(*this, *current, settings, input, std::min(kChunkFrames, frames), true);
    modulationPass(*this, *current, settings);
    for (int32_t start = 0;;) {
        runCoefficientPass(*current);
        const int32_t nextStart = start + current->frames;
        const bool more = nextStart < frames;
        if (more) beginChunk(*this, *next, settings, input + nextStart, std::min(kChunkFrames, frames - nextStart), false);
        filterPass(*this, *current, output + start, more ? next : nullptr, settings);
        if (!more) break;
        start = nextStart;
        std::swap(current, next);
    }
    position = positionOf(current->lastCutoffHz);
}
