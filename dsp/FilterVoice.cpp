#include "dsp/FilterVoice.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kFallbackSampleRate = 44100.0;
constexpr double kParameterGlideSeconds = 0.005;
constexpr double kControlGlideSeconds = 0.003;
constexpr double kInputLimit = 32.0;
constexpr double kLowestCutoffHz = 30.0;
constexpr double kHighestCutoffHz = 16000.0;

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
    const double fs = sampleRate;

    // Written as comparisons so that NaN fails them and lands on 0.
    double xi = 0.0;
    if (std::isfinite(x)) xi = x < -kInputLimit ? -kInputLimit : (x > kInputLimit ? kInputLimit : x);

    for (size_t i = 0; i < smoothed.size(); ++i)
        smoothed[i] = (targets[i] - smoothed[i]) * smoothingCoeff + smoothed[i];

    const double n = std::round(2.0 * targets[kWaveform]);
    const double p = lfoPhase;
    double lfo;
    if (n == 0.0)
        lfo = 1.0 - 4.0 * std::fabs(p - 0.5);  // triangle
    else if (n == 1.0)
        lfo = 2.0 * p - 1.0;  // rising saw
    else
        lfo = 1.0 - 2.0 * p;  // falling saw

    double rateHz = std::pow(40.0, clampUnit(smoothed[kRate])) * 0.05;
    if (targets[kRange] >= 0.5) rateHz *= 10.0;
    // A saw ramp lasts as long as the triangle's rising half at the same setting.
    if (n != 0.0) rateHz *= 2.0;

    const double advanced = p + rateHz / fs;
    lfoPhase = advanced - std::floor(advanced);

    const double controlTarget = targets[kMode] >= 0.5 ? lfo : 0.0;
    const double m = std::exp(-1.0 / (kControlGlideSeconds * fs));
    control = (controlTarget - control) * (1.0 - m) + control;

    const double upperHz = std::min(0.4 * fs, kHighestCutoffHz);
    const double fcentre = std::pow(100.0, clampUnit(smoothed[kCentre])) * 80.0;
    const double depthOctaves = 3.0 * clampUnit(smoothed[kDepth]);
    const double f = fcentre * std::pow(2.0, depthOctaves * control);
    double fc = f < kLowestCutoffHz ? kLowestCutoffHz : f;
    if (fc > upperHz) fc = upperHz;

    position = clampUnit(std::log(fc / 80.0) / kLn100);

    const double g = std::tan(fc * kPi / fs);
    const double k = 1.0 / (5.5 * clampUnit(smoothed[kResonance]) + 0.5);
    const double a1 = 1.0 / ((g + k) * g + 1.0);
    const double a2 = g * a1;
    const double a3 = g * a2;

    const double gin = std::pow(10.0, (36.0 * clampUnit(smoothed[kInput]) - 24.0) / 20.0);
    const double u = xi * gin;

    // Trapezoidal state-variable filter: two integrators updated from the
    // states of the previous sample.
    const double w = u - lowState;
    const double bp = a1 * bandState + a2 * w;
    const double lp = (a2 * bandState + lowState) + a3 * w;
    bandState = 2.0 * bp - bandState;
    lowState = 2.0 * lp - lowState;

    // Scaling the band-pass by k gives the filtered path unity gain at the
    // cutoff, whatever the resonance.
    const double b = smoothed[kBlend];
    const double y = (1.0 - b) * u + (b * k) * bp;

    double out = std::pow(10.0, (30.0 * clampUnit(smoothed[kOutput]) - 24.0) / 20.0) * y;
    if (!std::isfinite(out)) {
        bandState = 0.0;
        lowState = 0.0;
        out = 0.0;
    }
    return { out, out };
}
