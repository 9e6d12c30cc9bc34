#pragma once
// One chunk of the voice's block path, as per-frame arrays. Nothing in the
// voice's coefficients depends on the audio, so a chunk is worked in passes:
// the serial recurrences (glides, LFO phase, control glide) first, then every
// coefficient of every frame in one pass that vectorises, then the filter's
// own recurrence. Each frame's values are computed by the same formulas, in
// the same order, as FilterVoice::processSample computes them, so the bits
// are the same.

#include <cstdint>

constexpr int32_t kChunkFrames = 64;

struct VoiceChunk {
    int32_t frames = 0;
    double sampleRate = 44100.0;
    double piOverFs = 3.141592653589793 / 44100.0;
    double upperHz = 16000.0;  // the cutoff's upper limit at this rate
    bool fastRange = false;    // Range on: the LFO runs ten times faster
    bool saw = false;          // a saw shape: the LFO runs at twice the set rate

    // Which per-frame values change within the chunk. A glide at its
    // floating-point fixed point gives the same bits in every frame, and so
    // does everything computed from it: such values are computed once.
    bool rateMoving = false;
    bool centreMoving = false;
    bool depthMoving = false;
    bool blendMoving = false;
    bool resonanceMoving = false;
    bool inputMoving = false;
    bool outputMoving = false;
    bool sweepMoving = false;  // control, Centre, Depth or Resonance: the cutoff's coefficients
    bool gainsMoving = false;        // Blend, Resonance or Output: the dry, wet and output gains
    bool sideGlidesPending = false;  // glides besides Rate that move and step with the modulation

    const double* input = nullptr;  // the chunk's mono input, before the limit

    // Filled by the serial passes. A glide that is not moving is written to
    // frame 0 only.
    double smoothedRate[kChunkFrames];
    double smoothedCentre[kChunkFrames];
    double smoothedDepth[kChunkFrames];
    double smoothedBlend[kChunkFrames];
    double smoothedResonance[kChunkFrames];
    double smoothedInput[kChunkFrames];
    double smoothedOutput[kChunkFrames];
    double phaseStep[kChunkFrames];
    double control[kChunkFrames];

    // Filled by the coefficient pass, read by the filter's recurrence.
    double u[kChunkFrames];         // input after limit and input gain
    double a1Doubled[kChunkFrames];
    double a2Doubled[kChunkFrames];
    double a3Doubled[kChunkFrames];
    // The gains, in frame 0 only unless gainsMoving.
    double dryGain[kChunkFrames];   // 1 - b
    double wetGain[kChunkFrames];   // b k / 2: the filter gives twice the band-pass
    double outputGain[kChunkFrames];
    double lastCutoffHz = 0.0;      // the last frame's cutoff, for the position
};

// The vectorisable passes, on the widest instruction set the processor offers.
void runPhaseStepPass(VoiceChunk& chunk);    // phaseStep from smoothedRate
void runCoefficientPass(VoiceChunk& chunk);  // u to outputGain and lastCutoffHz

// The two builds the choice is made between: the SSE2 baseline, and AVX2 for
// processors where cpuHasAvx2().
void runPhaseStepPassBaseline(VoiceChunk& chunk);
void runCoefficientPassBaseline(VoiceChunk& chunk);
void runPhaseStepPassAvx2(VoiceChunk& chunk);
void runCoefficientPassAvx2(VoiceChunk& chunk);
