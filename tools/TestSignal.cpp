#include "tools/TestSignal.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

struct TestSignalName {
    TestSignalKind kind;
    const char* name;
};

constexpr TestSignalName kTestSignalNames[] = {
    { TestSignalKind::noise, "noise" },
    { TestSignalKind::saw, "saw" },
};

constexpr double kNoisePeak = 0.5;                        // -6 dBFS
constexpr double kChordHz[] = { 110.0, 138.59131548843604, 164.81377845643496 };  // A2, C#3, E3
constexpr double kChordNotePeak = 0.25;                   // three notes stay under 0.75
constexpr double kFadeSeconds = 0.01;                     // no click at either end

// xorshift32: a fixed sequence on every compiler and library, unlike the
// standard distributions.
struct NoiseSource {
    uint32_t state;
    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 2147483648.0 - 1.0;  // [-1, 1)
    }
};

// The polynomial band-limited step: it rounds off the saw's jump over one
// sample each side, which keeps the upper harmonics from folding back.
double polyBlep(double phase, double increment)
{
    if (phase < increment) {
        const double t = phase / increment;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - increment) {
        const double t = (phase - 1.0) / increment;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double fadeGain(size_t i, size_t frames, double fadeFrames)
{
    const double fromEdge = static_cast<double>(std::min(i, frames - 1 - i));
    return fromEdge < fadeFrames ? fromEdge / fadeFrames : 1.0;
}

}  // namespace

bool testSignalFromName(const std::string& name, TestSignalKind& kind)
{
    for (const TestSignalName& entry : kTestSignalNames) {
        if (name == entry.name) {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

WavAudio makeTestSignal(TestSignalKind kind, uint32_t sampleRate, size_t frames)
{
    WavAudio audio;
    audio.sampleRate = sampleRate;
    audio.format = SampleFormat::float32;
    audio.channels.assign(2, std::vector<double>(frames, 0.0));
    const double fadeFrames = std::max(1.0, kFadeSeconds * sampleRate);

    if (kind == TestSignalKind::noise) {
        NoiseSource source{ 0x7A3B1C5Du };
        for (size_t i = 0; i < frames; ++i) {
            const double gain = kNoisePeak * fadeGain(i, frames, fadeFrames);
            audio.channels[0][i] = gain * source.next();
            audio.channels[1][i] = gain * source.next();
        }
        return audio;
    }

    double phases[std::size(kChordHz)] = {};
    for (size_t i = 0; i < frames; ++i) {
        double sum = 0.0;
        for (size_t n = 0; n < std::size(kChordHz); ++n) {
            const double increment = kChordHz[n] / sampleRate;
            sum += (2.0 * phases[n] - 1.0) - polyBlep(phases[n], increment);
            phases[n] += increment;
            if (phases[n] >= 1.0) phases[n] -= 1.0;
        }
        const double v = kChordNotePeak * fadeGain(i, frames, fadeFrames) * sum;
        audio.channels[0][i] = v;
        audio.channels[1][i] = v;
    }
    return audio;
}
