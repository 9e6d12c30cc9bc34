#pragma once
// The voice written literally, kept as the yardstick for the shipped one:
// every coefficient recomputed in every sample with the C library's pow, exp,
// log and tan, in the documented order of operations, with no flush of
// subnormals. The shipped voice must match its output (within 1e-12 in
// double precision, one step in single precision).

#include "plugin/Parameters.h"

struct ReferenceVoice {
    ParameterVector targets = defaultParameterVector();
    ParameterVector smoothed = defaultParameterVector();
    double sampleRate = 44100.0;
    double smoothingCoeff = 0.004524879139899407;
    double lfoPhase = 0.0;
    double bandState = 0.0;
    double lowState = 0.0;
    double control = 0.0;
    double position = 0.5;

    void prepare(double rate);
    void reset();
    double processSample(double x);  // left and right are equal
};
