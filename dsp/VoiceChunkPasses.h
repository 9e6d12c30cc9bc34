/*
 * Turns a chunk's glided values into LFO phase steps, and then into the input signal, gains and
 * filter coefficients that the filter's recurrence reads. The moving flags steer the coefficient
 * pass: a settled glide is read from frame 0 alone, a moving one in each frame. The serial passes
 * must therefore have set the flags and filled the matching arrays first.
 */
#pragma once
// The bodies of the vectorisable passes over a VoiceChunk, compiled once for
// the SSE2 baseline (VoiceChunk.cpp) and once for AVX2 (VoiceChunkAvx2.cpp).
// `static inline` for the reason given in dsp/VoiceMath.h.

#include "dsp/VoiceChunk.h"
#include "dsp/VoiceFormulas.h"

namespace voicechunkpasses {

static inline void fill(double* values, int32_t frames, double value)
{
    for (int32_t j = 0; j < frames; ++j) values[j] = value;
}

// Ignores rateMoving and reads smoothedRate in each frame, so it needs a chunk whose Rate glide is
// filled beyond frame 0.
static inline void phaseStepPass(VoiceChunk& c)
{
    for (int32_t j = 0; j < c.frames; ++j)
        c.phaseStep[j] = voiceformulas::phaseStep(c.smoothedRate[j], c.fastRange, c.saw, c.sampleRate);
}

// Needs 1 to kChunkFrames frames: the local arrays hold no more, and the last cutoff is read at n
// - 1.
static inline void coefficientPass(VoiceChunk& c)
{
    using namespace voiceformulas;
    const int32_t n = c.frames;

    if (c.inputMoving) {
        for (int32_t j = 0; j < n; ++j) c.u[j] = limitInput(c.input[j]) * inputGain(c.smoothedInput[j]);
    } else {
        const double gin = inputGain(c.smoothedInput[0]);
        for (int32_t j = 0; j < n; ++j) c.u[j] = limitInput(c.input[j]) * gin;
    }

    // Spread over all frames even when settled, because the gain and sweep loops below index k[j]
    // whichever glide is moving.
    double k[kChunkFrames];
    if (c.resonanceMoving) {
        for (int32_t j = 0; j < n; ++j) k[j] = dampingK(c.smoothedResonance[j]);
    } else {
        fill(k, n, dampingK(c.smoothedResonance[0]));
    }

    // Gains that hold for the chunk are written to frame 0 only.
    c.gainsMoving = c.blendMoving || c.resonanceMoving || c.outputMoving;
    // With Resonance settled too, k[0] stands for the chunk. Blend 0.5 and Resonance 1 give k =
    // 1/6, a dry gain of 0.5 and a wet gain of about 0.0417.
    if (!c.gainsMoving) {
        const double b = c.smoothedBlend[0];
        c.dryGain[0] = 1.0 - b;
        c.wetGain[0] = wetGainHalved(b, k[0]);
        c.outputGain[0] = outputGain(c.smoothedOutput[0]);
    } else {
        if (c.outputMoving) {
            for (int32_t j = 0; j < n; ++j) c.outputGain[j] = outputGain(c.smoothedOutput[j]);
        } else {
            fill(c.outputGain, n, outputGain(c.smoothedOutput[0]));
        }
        if (c.blendMoving) {
            for (int32_t j = 0; j < n; ++j) {
                c.dryGain[j] = 1.0 - c.smoothedBlend[j];
                c.wetGain[j] = wetGainHalved(c.smoothedBlend[j], k[j]);
            }
        } else {
            // Blend is settled here but Resonance may not be, so the wet gain still follows k
            // frame by frame.
            const double b = c.smoothedBlend[0];
            fill(c.dryGain, n, 1.0 - b);
            for (int32_t j = 0; j < n; ++j) c.wetGain[j] = wetGainHalved(b, k[j]);
        }
    }

    // The coefficients have no frame-0-only form as the gains do, so the single result is copied
    // to each frame.
    if (!c.sweepMoving) {
        const double fc = cutoffHz(centreOctaves(c.smoothedCentre[0]), depthOctaves(c.smoothedDepth[0]), c.control[0], c.upperHz);
        const FilterCoefficients a = filterCoefficientsAt(fc, c.piOverFs, k[0]);
        fill(c.a1Doubled, n, a.a1Doubled);
        fill(c.a2Doubled, n, a.a2Doubled);
        fill(c.a3Doubled, n, a.a3Doubled);
        c.lastCutoffHz = fc;
        return;
    }

    double octaves[kChunkFrames];
    if (c.centreMoving) {
        for (int32_t j = 0; j < n; ++j) octaves[j] = centreOctaves(c.smoothedCentre[j]);
    } else {
        fill(octaves, n, centreOctaves(c.smoothedCentre[0]));
    }
    // One loop per step, each with a short chain from its inputs to its
    // result: more frames are in flight at once than in one long loop.
    double ratio[kChunkFrames];
    // Control is read per frame even if only Centre moves. Centre 0.5, Depth 1 and control 1 give
    // 3.32 + 3 octaves, a ratio of 80 or 6400 Hz; control -1 gives 100 Hz.
    if (c.depthMoving) {
        for (int32_t j = 0; j < n; ++j) ratio[j] = sweepRatio(octaves[j], depthOctaves(c.smoothedDepth[j]), c.control[j]);
    } else {
        const double depth = depthOctaves(c.smoothedDepth[0]);
        for (int32_t j = 0; j < n; ++j) ratio[j] = sweepRatio(octaves[j], depth, c.control[j]);
    }
    double fc[kChunkFrames];
    // Limiting comes before the tangent, whose approximation holds only up to 0.4 pi.
    for (int32_t j = 0; j < n; ++j) fc[j] = limitedCutoffHz(ratio[j], c.upperHz);
    double num[kChunkFrames];
    double den[kChunkFrames];
    for (int32_t j = 0; j < n; ++j) voicemath::tanRatio(prewarpArgument(fc[j], c.piOverFs), num[j], den[j]);
    for (int32_t j = 0; j < n; ++j) {
        const FilterCoefficients a = filterCoefficients(num[j], den[j], k[j]);
        c.a1Doubled[j] = a.a1Doubled;
        c.a2Doubled[j] = a.a2Doubled;
        c.a3Doubled[j] = a.a3Doubled;
    }
    c.lastCutoffHz = fc[n - 1];
}

}  // namespace voicechunkpasses
