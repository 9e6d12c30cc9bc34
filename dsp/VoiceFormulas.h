#pragma once
// The voice's per-sample formulas, each written once and shared by
// FilterVoice::processSample and the block passes, so that both compute the
// same bits. `static inline` for the reason given in dsp/VoiceMath.h: the
// block passes compile this header for SSE2 and for AVX2.

#include <cfloat>
#include <cmath>

#include "dsp/VoiceMath.h"

namespace voiceformulas {

constexpr double kPi = 3.141592653589793;
constexpr double kLn100 = 4.605170185988092;  // ln(100): Centre spans two decades
constexpr double kInputLimit = 32.0;
constexpr double kLowestCutoffHz = 30.0;
constexpr double kHighestCutoffHz = 16000.0;
constexpr double kControlGlideSeconds = 0.003;

static inline bool isFinite(double x)
{
    return std::fabs(x) <= DBL_MAX;  // NaN fails the comparison
}

// The same results as clampUnit (NaN and the infinities give 0, negatives 0,
// above 1 gives 1, -0 stays -0), written as selects so loops over it vectorise.
static inline double unitClamp(double x)
{
    const double atMost1 = x > 1.0 ? (isFinite(x) ? 1.0 : 0.0) : x;
    return atMost1 >= 0.0 ? atMost1 : 0.0;
}

// One step of a one-pole glide, in the order the per-sample voice uses.
static inline double glideStep(double target, double value, double coeff)
{
    return (target - value) * coeff + value;
}

// Non-finite input is silence; anything else is limited to +-32 before the
// input gain. Written as comparisons so that NaN fails them.
static inline double limitInput(double x)
{
    const double limited = x < -kInputLimit ? -kInputLimit : (x > kInputLimit ? kInputLimit : x);
    return isFinite(x) ? limited : 0.0;
}

// The LFO's shape as the weights of one formula, a |p - 1/2| + b p + c, so
// that a frame needs no choice between shapes. The weights left at zero
// add exact zeros, so each shape gives its own expression bit for bit:
// triangle 1 - 4 |p - 1/2|, rising saw 2p - 1, falling saw 1 - 2p.
struct LfoShape {
    double triangleWeight;
    double rampWeight;
    double offset;
};

// shape 0 triangle, 1 rising saw, anything else falling saw.
static inline LfoShape lfoShapeOf(double shape)
{
    if (shape == 0.0) return { -4.0, 0.0, 1.0 };
    if (shape == 1.0) return { 0.0, 2.0, -1.0 };
    return { 0.0, -2.0, 1.0 };
}

// LFO value from the phase before it advances.
static inline double lfoValue(const LfoShape& shape, double p)
{
    return (shape.triangleWeight * std::fabs(p - 0.5) + shape.rampWeight * p) + shape.offset;
}

// Phase advance per sample. A saw ramp lasts as long as the triangle's
// rising half at the same setting, hence the doubling for the saws.
static inline double phaseStep(double smoothedRate, bool fastRange, bool saw, double fs)
{
    // Multiplying by 1 changes no bit; written so rather than as a condition
    // around the multiplication, loops over this function vectorise.
    const double rateHz = voicemath::pow40Kernel(unitClamp(smoothedRate)) * 0.05;
    const double ranged = rateHz * (fastRange ? 10.0 : 1.0);
    return ranged * (saw ? 2.0 : 1.0) / fs;
}

// p + step wrapped into [0, 1). The step is below 0.005, so the floor of
// p + step is 0 or 1 and the subtraction below equals p - floor(p).
static inline double advancePhase(double p, double step)
{
    const double advanced = p + step;
    return advanced >= 1.0 ? advanced - 1.0 : advanced;
}

static inline double controlGlideCoeff(double fs)
{
    const double m = voicemath::expKernel(-1.0 / (kControlGlideSeconds * fs));
    return 1.0 - m;
}

static inline double upperCutoffHz(double fs)
{
    const double limit = 0.4 * fs;
    return limit < kHighestCutoffHz ? limit : kHighestCutoffHz;
}

// The cutoff's distance above 80 Hz in octaves: Centre's share, then the
// swept cutoff from it. One power of two makes the cutoff.
static inline double centreOctaves(double smoothedCentre)
{
    return voicemath::kLog2Of100 * unitClamp(smoothedCentre);
}

static inline double depthOctaves(double smoothedDepth)
{
    return 3.0 * unitClamp(smoothedDepth);
}

// The swept cutoff over 80 Hz, before its limits.
static inline double sweepRatio(double centreOctaves, double depth, double control)
{
    return voicemath::exp2Kernel(centreOctaves + depth * control);
}

// Swept cutoff, raised to 30 Hz first and then lowered to the upper limit.
// Written in the operand order of the processor's maximum and minimum, which
// then do each limit in one instruction (the ratio is never NaN here).
static inline double limitedCutoffHz(double sweepRatio, double upperHz)
{
    const double f = 80.0 * sweepRatio;
    const double raised = f > kLowestCutoffHz ? f : kLowestCutoffHz;
    return raised < upperHz ? raised : upperHz;
}

static inline double cutoffHz(double centreOctaves, double depth, double control, double upperHz)
{
    return limitedCutoffHz(sweepRatio(centreOctaves, depth, control), upperHz);
}

// The prewarp's argument pi fc / fs, from pi / fs worked out once per rate.
static inline double prewarpArgument(double fc, double piOverFs)
{
    return fc * piOverFs;
}

// The filter's three coefficients, each doubled, for damping k and the
// prewarp's tangent given as the ratio num / den: with g = num / den,
// a1 = 1 / ((g + k) g + 1), a2 = g a1 and a3 = g a2, all three over one
// common denominator, so that a frame takes a single division.
// Doubled because the filter needs twice its band- and low-pass values.
struct FilterCoefficients {
    double a1Doubled;
    double a2Doubled;
    double a3Doubled;
};

static inline FilterCoefficients filterCoefficients(double num, double den, double k)
{
    const double denSquared = den * den;
    const double twoOverCommon = 2.0 / ((num + k * den) * num + denSquared);
    return { denSquared * twoOverCommon, (num * den) * twoOverCommon, (num * num) * twoOverCommon };
}

static inline FilterCoefficients filterCoefficientsAt(double fc, double piOverFs, double k)
{
    double num, den;
    voicemath::tanRatio(prewarpArgument(fc, piOverFs), num, den);
    return filterCoefficients(num, den, k);
}

// Damping 1/Q, Q from 0.5 to 6.
static inline double dampingK(double smoothedResonance)
{
    return 1.0 / (5.5 * unitClamp(smoothedResonance) + 0.5);
}

// The filtered path's gain b k, halved to apply to twice the band-pass.
// Scaling the band-pass by k gives the filtered path unity gain at the
// cutoff, whatever the resonance.
static inline double wetGainHalved(double smoothedBlend, double k)
{
    return 0.5 * (smoothedBlend * k);
}

// Trapezoidal state-variable filter, as the update of its two integrator
// states. With A1, A2, A3 the doubled coefficients and bp, lp the band- and
// low-pass values of the sample,
//   band' = 2 bp - band = (A1 - 1) band - A2 low + A2 u
//   low'  = 2 lp - low  = low - A3 low + A2 band + A3 u
// Each is a sum of three terms, and the input's terms do not wait on the
// states, so a sample waits on the one before only for a product and two
// additions. A1 - 1 is exact wherever the filter is sensitive to it (A1
// lies within [1/2, 2]), and low - A3 low keeps the low-pass pole's
// distance from 1 as the product has it. The band-pass is
// (band' + band) / 2; the halving is in the wet gain. A non-finite result
// clears the filter and gives silence for this sample.
static inline double filterFrame(double& bandState, double& lowState, double u, const FilterCoefficients& a,
                                 double dryGain, double wetGainHalved, double gain)
{
    const double band = bandState;
    const double low = lowState;
    const double nextBand = (a.a1Doubled - 1.0) * band + (a.a2Doubled * u - a.a2Doubled * low);
    const double nextLow = (low - a.a3Doubled * low) + (a.a2Doubled * band + a.a3Doubled * u);
    const double out = gain * (dryGain * u + wetGainHalved * (nextBand + band));
    if (isFinite(out)) {
        bandState = nextBand;
        lowState = nextLow;
        return out;
    }
    bandState = 0.0;
    lowState = 0.0;
    return 0.0;
}

// -24 to +12 dB.
static inline double inputGain(double smoothedInput)
{
    return voicemath::pow10Kernel((36.0 * unitClamp(smoothedInput) - 24.0) / 20.0);
}

// -24 to +6 dB.
static inline double outputGain(double smoothedOutput)
{
    return voicemath::pow10Kernel((30.0 * unitClamp(smoothedOutput) - 24.0) / 20.0);
}

// Where the cutoff lies on the Centre scale: 0 at 80 Hz, 1 at 8000 Hz.
static inline double positionOf(double fc)
{
    return unitClamp(voicemath::lnKernel(fc / 80.0) / kLn100);
}

}  // namespace voiceformulas
