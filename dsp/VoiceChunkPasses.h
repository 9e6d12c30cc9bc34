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

static inline void phaseStepPass(VoiceChunk& c)
{
    for (int32_t j = 0; j < c.frames; ++j)
        c.phaseStep[j] = voiceformulas::phaseStep(c.smoothedRate[j], c.fastRange, c.saw, c.sampleRate);
}

static inline void coefficientPass(VoiceChunk& c)
{
    using namespace voiceformulas;
    const int32_t n = c.frames;
    const double fs = c.sampleRate;

    if (c.inputMoving) {
        for (int32_t j = 0; j < n; ++j) c.u[j] = limitInput(c.input[j]) * inputGain(c.smoothedInput[j]);
    } else {
        const double gin = inputGain(c.smoothedInput[0]);
        for (int32_t j = 0; j < n; ++j) c.u[j] = limitInput(c.input[j]) * gin;
    }

    if (c.outputMoving) {
        for (int32_t j = 0; j < n; ++j) c.outputGain[j] = outputGain(c.smoothedOutput[j]);
    } else {
        fill(c.outputGain, n, outputGain(c.smoothedOutput[0]));
    }

    double k[kChunkFrames];
    if (c.resonanceMoving) {
        for (int32_t j = 0; j < n; ++j) k[j] = dampingK(c.smoothedResonance[j]);
    } else {
        fill(k, n, dampingK(c.smoothedResonance[0]));
    }

    if (c.blendMoving) {
        for (int32_t j = 0; j < n; ++j) {
            c.dryGain[j] = 1.0 - c.smoothedBlend[j];
            c.wetGain[j] = c.smoothedBlend[j] * k[j];
        }
    } else {
        const double b = c.smoothedBlend[0];
        fill(c.dryGain, n, 1.0 - b);
        for (int32_t j = 0; j < n; ++j) c.wetGain[j] = b * k[j];
    }

    if (!c.sweepMoving) {
        const double fc = cutoffHz(centreHz(c.smoothedCentre[0]), depthOctaves(c.smoothedDepth[0]), c.control[0], c.upperHz);
        const double g = prewarpGain(fc, fs);
        const double a1 = 1.0 / ((g + k[0]) * g + 1.0);
        const double a2 = g * a1;
        fill(c.a1, n, a1);
        fill(c.a2, n, a2);
        fill(c.a3, n, g * a2);
        c.lastCutoffHz = fc;
        return;
    }

    double fcentre[kChunkFrames];
    if (c.centreMoving) {
        for (int32_t j = 0; j < n; ++j) fcentre[j] = centreHz(c.smoothedCentre[j]);
    } else {
        fill(fcentre, n, centreHz(c.smoothedCentre[0]));
    }

    // Three loops rather than one: each keeps its dependency chains short, so
    // the processor overlaps more frames of each.
    double fc[kChunkFrames];
    if (c.depthMoving) {
        for (int32_t j = 0; j < n; ++j) fc[j] = cutoffHz(fcentre[j], depthOctaves(c.smoothedDepth[j]), c.control[j], c.upperHz);
    } else {
        const double depth = depthOctaves(c.smoothedDepth[0]);
        for (int32_t j = 0; j < n; ++j) fc[j] = cutoffHz(fcentre[j], depth, c.control[j], c.upperHz);
    }
    // Below a quarter of the sample rate the prewarp's tangent needs only its
    // cheaper half; that holds for whole chunks at a time at any rate.
    double g[kChunkFrames];
    int32_t beyondQuarterPi = 0;  // an or of flags: a reduction that vectorises
    for (int32_t j = 0; j < n; ++j) {
        g[j] = prewarpArgument(fc[j], fs);
        beyondQuarterPi |= g[j] > voicemath::kQuarterPi ? 1 : 0;
    }
    if (beyondQuarterPi == 0) {
        for (int32_t j = 0; j < n; ++j) g[j] = voicemath::tanUpToQuarterPi(g[j]);
    } else {
        for (int32_t j = 0; j < n; ++j) g[j] = voicemath::tanKernel(g[j]);
    }
    for (int32_t j = 0; j < n; ++j) {
        const double a1 = 1.0 / ((g[j] + k[j]) * g[j] + 1.0);
        const double a2 = g[j] * a1;
        c.a1[j] = a1;
        c.a2[j] = a2;
        c.a3[j] = g[j] * a2;
    }
    c.lastCutoffHz = fc[n - 1];
}

}  // namespace voicechunkpasses
