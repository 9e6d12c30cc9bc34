#pragma once
// One mono, LFO-swept, resonant band-pass voice with a dry/filtered blend and
// input and output gains. Everything is double precision; the voice never
// reads the shared parameter store during a block, only its own targets.
//
// Every coefficient is a function of the glided values of its own sample,
// and the output is what recomputing them all in every sample gives. The
// block path gets there at a fraction of that cost: it computes a chunk's
// coefficients in one vectorised pass before the filter runs, and computes
// only once what a settled glide would recompute to the same bits.

#include <cstdint>

#include "plugin/Parameters.h"

struct StereoSample {
    double left;
    double right;
};

struct FilterVoice {
    ParameterVector targets = defaultParameterVector();
    ParameterVector smoothed = defaultParameterVector();
    double sampleRate = 44100.0;
    double smoothingCoeff = 0.004524879139899407;  // 1 - exp(-1 / (0.005 * 44100)): 5 ms glide
    double lfoPhase = 0.0;   // [0, 1)
    double bandState = 0.0;  // first integrator, band-pass side
    double lowState = 0.0;   // second integrator, low-pass side
    double control = 0.0;    // glided modulation, -1 to +1
    double position = 0.5;   // cutoff on the Centre scale: 0 at 80 Hz, 1 at 8000 Hz

    void loadTargets(const ParameterStore& params);
    void prepare(double rate);
    void reset();
    StereoSample processSample(double x);

    // The same as processSample on each input sample in turn, writing the one
    // output value per frame (left and right are equal). Afterwards every
    // field holds what the last processSample call would have left.
    void processBlock(const double* input, double* output, int32_t frames);
};
