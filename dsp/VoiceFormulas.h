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

// LFO value from the phase before it advances; shape 0 triangle, 1 rising
// saw, anything else falling saw.
static inline double lfoValue(double shape, double p)
{
    if (shape == 0.0) return 1.0 - 4.0 * std::fabs(p - 0.5);
    if (shape == 1.0) return 2.0 * p - 1.0;
    return 1.0 - 2.0 * p;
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

static inline double centreHz(double smoothedCentre)
{
    return voicemath::pow100Kernel(unitClamp(smoothedCentre)) * 80.0;
}

static inline double depthOctaves(double smoothedDepth)
{
    return 3.0 * unitClamp(smoothedDepth);
}

// Swept cutoff, raised to 30 Hz first and then lowered to the upper limit.
static inline double cutoffHz(double fcentre, double depth, double control, double upperHz)
{
    const double f = fcentre * voicemath::exp2Kernel(depth * control);
    const double raised = f < kLowestCutoffHz ? kLowestCutoffHz : f;
    return raised > upperHz ? upperHz : raised;
}

static inline double prewarpArgument(double fc, double fs)
{
    return fc * kPi / fs;  // the product before the division
}

static inline double prewarpGain(double fc, double fs)
{
    return voicemath::tanKernel(prewarpArgument(fc, fs));
}

// Damping 1/Q, Q from 0.5 to 6.
static inline double dampingK(double smoothedResonance)
{
    return 1.0 / (5.5 * unitClamp(smoothedResonance) + 0.5);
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
