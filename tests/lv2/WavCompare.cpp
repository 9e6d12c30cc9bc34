// Compares two WAV files sample by sample: the same rate, channels and
// length, and no two samples further apart than the tolerance, in units of
// full scale. NaN matches only NaN, an infinity only itself.
//
// usage: lv2_wav_compare A.wav B.wav TOLERANCE
// Prints the largest difference; exits 0 within the tolerance, 1 beyond it,
// 2 when a file cannot be read or the arguments make no sense.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "tools/WavFile.h"

namespace {

double largestDifference(const WavAudio& a, const WavAudio& b)
{
    double largest = 0.0;
    for (size_t c = 0; c < a.channels.size(); ++c)
        for (size_t i = 0; i < a.frameCount(); ++i) {
            const double x = a.channels[c][i];
            const double y = b.channels[c][i];
            if (std::isnan(x) || std::isnan(y)) {
                if (std::isnan(x) != std::isnan(y)) return std::numeric_limits<double>::infinity();
                continue;
            }
            if (x != y) largest = std::fmax(largest, std::fabs(x - y));
        }
    return largest;
}

}  // namespace

int main(int argc, char** argv)
{
    char* end = nullptr;
    const double tolerance = argc == 4 ? std::strtod(argv[3], &end) : -1.0;
    if (argc != 4 || end == argv[3] || *end != '\0' || !(tolerance >= 0.0)) {
        std::fprintf(stderr, "usage: lv2_wav_compare A.wav B.wav TOLERANCE\n");
        return 2;
    }
    WavAudio a, b;
    std::string error;
    if (!readWavFile(argv[1], a, error) || !readWavFile(argv[2], b, error)) {
        std::fprintf(stderr, "lv2_wav_compare: %s\n", error.c_str());
        return 2;
    }
    if (a.sampleRate != b.sampleRate || a.channels.size() != b.channels.size() || a.frameCount() != b.frameCount()) {
        std::printf("the files differ in shape: %u Hz, %zu channels, %zu frames against %u Hz, %zu channels, %zu frames\n",
                    a.sampleRate, a.channels.size(), a.frameCount(), b.sampleRate, b.channels.size(), b.frameCount());
        return 1;
    }
    const double largest = largestDifference(a, b);
    std::printf("largest difference %.3g over %zu frames of %zu channels (tolerance %.3g)\n", largest, a.frameCount(),
                a.channels.size(), tolerance);
    return largest <= tolerance ? 0 : 1;
}
