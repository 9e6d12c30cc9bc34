#include "tests/dsp/ReferenceVoice.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;

}  // namespace

void ReferenceVoice::prepare(double rate)
{
    sampleRate = (std::isfinite(rate) && rate >= 8000.0) ? rate : 44100.0;
    smoothingCoeff = 1.0 - std::exp(-1.0 / (0.005 * sampleRate));
    reset();
}

void ReferenceVoice::reset()
{
    smoothed = targets;
    lfoPhase = 0.0;
    bandState = 0.0;
    lowState = 0.0;
    control = 0.0;
    position = targets[kCentre];
}

double ReferenceVoice::processSample(double x)
{
    const double fs = sampleRate;

    double xi = 0.0;
    if (std::isfinite(x)) xi = x < -32.0 ? -32.0 : (x > 32.0 ? 32.0 : x);

    for (size_t i = 0; i < smoothed.size(); ++i)
        smoothed[i] = (targets[i] - smoothed[i]) * smoothingCoeff + smoothed[i];

    const double n = std::round(2.0 * targets[kWaveform]);
    const double p = lfoPhase;
    double lfo;
    if (n == 0.0)
        lfo = 1.0 - 4.0 * std::fabs(p - 0.5);
    else if (n == 1.0)
        lfo = 2.0 * p - 1.0;
    else
        lfo = 1.0 - 2.0 * p;

    double rateHz = std::pow(40.0, clampUnit(smoothed[kRate])) * 0.05;
    if (targets[kRange] >= 0.5) rateHz *= 10.0;
    if (n != 0.0) rateHz *= 2.0;

    const double advanced = p + rateHz / fs;
    lfoPhase = advanced - std::floor(advanced);

    const double controlTarget = targets[kMode] >= 0.5 ? lfo : 0.0;
    const double m = std::exp(-1.0 / (0.003 * fs));
    control = (controlTarget - control) * (1.0 - m) + control;

    const double upperHz = std::min(0.4 * fs, 16000.0);
    const double fcentre = std::pow(100.0, clampUnit(smoothed[kCentre])) * 80.0;
    const double depthOctaves = 3.0 * clampUnit(smoothed[kDepth]);
    const double f = fcentre * std::pow(2.0, depthOctaves * control);
    double fc = f < 30.0 ? 30.0 : f;
    if (fc > upperHz) fc = upperHz;

    position = clampUnit(std::log(fc / 80.0) / kLn100);

    const double g = std::tan(fc * kPi / fs);
    const double k = 1.0 / (5.5 * clampUnit(smoothed[kResonance]) + 0.5);
    const double a1 = 1.0 / ((g + k) * g + 1.0);
    const double a2 = g * a1;
    const double a3 = g * a2;

    const double gin = std::pow(10.0, (36.0 * clampUnit(smoothed[kInput]) - 24.0) / 20.0);
    const double u = xi * gin;

    const double w = u - lowState;
    const double bp = a1 * bandState + a2 * w;
    const double lp = (a2 * bandState + lowState) + a3 * w;
    bandState = 2.0 * bp - bandState;
    lowState = 2.0 * lp - lowState;

    const double b = smoothed[kBlend];
    const double y = (1.0 - b) * u + (b * k) * bp;

    double out = std::pow(10.0, (30.0 * clampUnit(smoothed[kOutput]) - 24.0) / 20.0) * y;
    if (!std::isfinite(out)) {
        bandState = 0.0;
        lowState = 0.0;
        out = 0.0;
    }
    return out;
}
