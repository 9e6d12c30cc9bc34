#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

#include "dsp/VoiceFormulas.h"
#include "dsp/VoiceMath.h"
#include "plugin/Parameters.h"

namespace {

// Error in units in the last place of the double nearest the true value,
// with the C library's long double functions standing for the truth.
double ulpError(double got, long double truth)
{
    const int exponent = std::ilogb(static_cast<double>(truth));
    const long double ulp = std::ldexp(1.0L, exponent - 52);
    return static_cast<double>(std::fabs(static_cast<long double>(got) - truth) / ulp);
}

struct KernelCase {
    const char* name;
    double (*kernel)(double);
    long double (*truth)(long double);
    double lowest, highest;  // the range the voice uses, with room
    double maxUlps;
};

long double exp2Truth(long double x) { return std::exp2(x); }
long double expTruth(long double x) { return std::exp(x); }
long double pow10Truth(long double x) { return std::pow(10.0L, x); }
long double pow40Truth(long double x) { return std::pow(40.0L, x); }
long double tanTruth(long double x) { return std::tan(x); }
long double lnTruth(long double x) { return std::log(x); }

double exp2Kernel(double x) { return voicemath::exp2Kernel(x); }
double expKernel(double x) { return voicemath::expKernel(x); }
double pow10Kernel(double x) { return voicemath::pow10Kernel(x); }
double pow40Kernel(double x) { return voicemath::pow40Kernel(x); }
// The filter takes the ratio into its own division; divided here, it costs
// one more rounding. Its polynomials are worked out in halves for speed,
// which costs a few units more: the filter's output moves by far less than
// its bound for that.
double tanByRatio(double x)
{
    double num, den;
    voicemath::tanRatio(x, num, den);
    return num / den;
}
double lnKernel(double x) { return voicemath::lnKernel(x); }

#if defined(_WIN32)
// A Windows thread may run the x87 unit at double precision, the system's
// default, and then the C runtime's long double results are themselves only
// good to about half a unit of a double: that much more is allowed there.
constexpr double kTruthUlps = 0.5;
#else
constexpr double kTruthUlps = 0.0;
#endif

}  // namespace

// Each kernel over its whole range: a dense random sweep plus both ends.
// The sweep of the voice uses 2^x from -3 to 9.65 octaves; tan sees (0, 0.4 pi]; ln sees cutoffs of 30 to 16000 Hz over 80.
TEST(VoiceMath, KernelsAgreeWithTheCLibraryToAboutOneUlp)
{
    const KernelCase cases[] = {
        { "exp2", exp2Kernel, exp2Truth, -10.0, 10.0, 1.5 },
        { "exp", expKernel, expTruth, -1.0, 0.0, 1.5 },
        { "pow10", pow10Kernel, pow10Truth, -1.2, 0.6, 1.5 },
        { "pow40", pow40Kernel, pow40Truth, 0.0, 1.0, 1.5 },
        { "tan", tanByRatio, tanTruth, 1e-6, 0.4 * 3.141592653589793, 4.5 },
        { "ln", lnKernel, lnTruth, 1e-3, 1e3, 1.5 },
    };
    for (const KernelCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 generator(7);
        std::uniform_real_distribution<double> uniform(c.lowest, c.highest);
        double worst = 0.0, worstAt = 0.0;
        auto check = [&](double x) {
            const double error = ulpError(c.kernel(x), c.truth(x));
            if (error > worst) { worst = error; worstAt = x; }
        };
        for (int i = 0; i < 300000; ++i) check(uniform(generator));
        check(c.lowest);
        check(c.highest);
        EXPECT_LE(worst, c.maxUlps + kTruthUlps) << "worst at x = " << worstAt;
    }
}

TEST(VoiceMath, ExactWhereTheVoiceNeedsExactValues)
{
    // 0 dB gains are exactly 1, whole octaves exactly powers of two, and the
    // powers at the ends of the parameter ranges are the plain numbers.
    EXPECT_EQ(voicemath::pow10Kernel(0.0), 1.0);
    EXPECT_EQ(voicemath::pow10Kernel(-0.0), 1.0);
    EXPECT_EQ(voicemath::pow40Kernel(0.0), 1.0);
    EXPECT_EQ(voicemath::pow40Kernel(1.0), 40.0);
    EXPECT_EQ(voicemath::pow10Kernel(1.0), 10.0);
    for (int octave = -8; octave <= 8; ++octave) EXPECT_EQ(voicemath::exp2Kernel(octave), std::ldexp(1.0, octave));
    EXPECT_EQ(voicemath::lnKernel(1.0), 0.0);
}

TEST(VoiceMath, UnitClampMatchesClampUnit)
{
    const double cases[] = {
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), -1.0, -0.0, 0.0, std::numeric_limits<double>::denorm_min(),
        0.5, 1.0, std::nextafter(1.0, 2.0), 7.0, DBL_MAX, -DBL_MAX,
    };
    for (double x : cases) {
        SCOPED_TRACE(x);
        const double expected = clampUnit(x);
        const double got = voiceformulas::unitClamp(x);
        EXPECT_EQ(std::signbit(got), std::signbit(expected));
        EXPECT_EQ(got, expected);
    }
}
