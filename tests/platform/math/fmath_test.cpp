#include "platform/math/fmath.hpp"
#include "platform/math/random.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace qf {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr long double kPiL = 3.141592653589793238462643383279502884L;

// Distance from the reference in units of the last place of a double (or float) at the reference.
long double ulps(long double got, long double ref, int digits, int minExp) {
    if (std::isnan(ref)) return std::isnan(got) ? 0.0L : 1e30L;
    if (std::isinf(ref)) return got == ref ? 0.0L : 1e30L;
    int e = 0;
    std::frexp(ref, &e);
    return std::fabs(got - ref) / std::ldexp(1.0L, std::max(e - digits, minExp));
}
long double doubleUlps(double got, long double ref) { return ulps(got, ref, 53, -1074); }
long double floatUlps(float got, long double ref) { return ulps(got, ref, 24, -149); }

std::uint64_t bits(double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The same bits: the same number with the same sign, or the one quiet NaN every build returns.
::testing::AssertionResult sameValue(double got, double expected) {
    if (bits(got) == bits(std::isnan(expected) ? kNaN : expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hexfloat << got << " instead of " << expected;
}

struct Unary {
    const char* name;
    double (*d)(double);
    float (*f)(float);
    long double (*ref)(long double);
};

const Unary kSin{"sin", qf::sin, qf::sin, [](long double x) { return std::sin(x); }};
const Unary kCos{"cos", qf::cos, qf::cos, [](long double x) { return std::cos(x); }};
const Unary kTan{"tan", qf::tan, qf::tan, [](long double x) { return std::tan(x); }};
const Unary kAsin{"asin", qf::asin, qf::asin, [](long double x) { return std::asin(x); }};
const Unary kAcos{"acos", qf::acos, qf::acos, [](long double x) { return std::acos(x); }};
const Unary kAtan{"atan", qf::atan, qf::atan, [](long double x) { return std::atan(x); }};
const Unary kExp{"exp", qf::exp, qf::exp, [](long double x) { return std::exp(x); }};
const Unary kExp2{"exp2", qf::exp2, qf::exp2, [](long double x) { return std::exp2(x); }};
const Unary kLog{"log", qf::log, qf::log, [](long double x) { return std::log(x); }};
const Unary kLog2{"log2", qf::log2, qf::log2, [](long double x) { return std::log2(x); }};

// The long double library is the reference: 11 more bits than a double, so its own error does
// not show at the scale measured here.
TEST(FMath, WithinOneUlpOverTheRangesUsedAndBeyond) {
    struct Case {
        const Unary& fn;
        double lo, hi;
        bool logScale;  // spread the samples evenly over the exponents of [lo, hi] instead
    };
    const Case cases[] = {
        // angles as the game produces them, then far beyond the fast reduction (2^19) and huge
        {kSin, -10, 10, false},
        {kSin, -1e6, 1e6, false},
        {kSin, 1e-300, 1e300, true},
        {kCos, -10, 10, false},
        {kCos, -1e6, 1e6, false},
        {kCos, 1e-300, 1e300, true},
        {kTan, -4, 4, false},
        {kTan, 1e-300, 1e300, true},
        // the whole domain, and close to the ends where 1 - x^2 loses digits
        {kAsin, -1, 1, false},
        {kAsin, 0.999, 1, false},
        {kAsin, 1e-300, 1, true},
        {kAcos, -1, 1, false},
        {kAcos, 0.999, 1, false},
        {kAcos, -1, -0.999, false},
        {kAtan, -4, 4, false},
        {kAtan, 1e-300, 1e300, true},
        // up to overflow and down into subnormal results
        {kExp, -20, 20, false},
        {kExp, -708, 709, false},
        {kExp2, -30, 30, false},
        {kExp2, -1022, 1023, false},
        // around 1, where the result cancels, and every exponent including subnormals
        {kLog, 0.7, 1.45, false},
        {kLog, 1e-310, 1e308, true},
        {kLog2, 0.7, 1.45, false},
        {kLog2, 1e-310, 1e308, true},
    };
    std::mt19937_64 rng(20261224);
    for (const Case& c : cases) {
        std::uniform_real_distribution<double> pick(c.logScale ? std::log2(c.lo) : c.lo,
                                                    c.logScale ? std::log2(c.hi) : c.hi);
        long double worstD = 0, worstF = 0;
        double atD = 0, atF = 0;
        for (int i = 0; i < 20000; ++i) {
            double x = c.logScale ? std::exp2(pick(rng)) : pick(rng);
            const long double eD = doubleUlps(c.fn.d(x), c.fn.ref(x));
            if (eD > worstD) worstD = eD, atD = x;
            const float xf = static_cast<float>(x);
            // Float results past the float range are checked by the special values below.
            const long double refF = c.fn.ref(xf);
            if (std::fabs(refF) > std::numeric_limits<float>::max() || !std::isfinite(xf)) continue;
            const long double eF = floatUlps(c.fn.f(xf), refF);
            if (eF > worstF) worstF = eF, atF = xf;
        }
        EXPECT_LE(worstD, 1.0L) << c.fn.name << " double on [" << c.lo << ", " << c.hi << "] at " << std::hexfloat
                                << atD;
        EXPECT_LE(worstF, 0.5001L) << c.fn.name << " float on [" << c.lo << ", " << c.hi << "] at " << std::hexfloat
                                   << atF;
    }
}

TEST(FMath, TwoArgumentFunctionsWithinOneUlp) {
    struct Case {
        const char* name;
        double (*d)(double, double);
        float (*f)(float, float);
        long double (*ref)(long double, long double);
        double scale;
    };
    const Case cases[] = {
        {"atan2", qf::atan2, qf::atan2, [](long double y, long double x) { return std::atan2(y, x); }, 10},
        {"atan2", qf::atan2, qf::atan2, [](long double y, long double x) { return std::atan2(y, x); }, 1e300},
        {"hypot", qf::hypot, qf::hypot, [](long double y, long double x) { return std::hypot(y, x); }, 10},
        {"hypot", qf::hypot, qf::hypot, [](long double y, long double x) { return std::hypot(y, x); }, 1e300},
    };
    std::mt19937_64 rng(7);
    for (const Case& c : cases) {
        // Both signs, and magnitudes from scale down to scale * 2^-60 so every ratio occurs.
        std::uniform_real_distribution<double> mant(-1, 1), expo(-60, 0);
        long double worstD = 0, worstF = 0;
        for (int i = 0; i < 40000; ++i) {
            const double y = mant(rng) * c.scale * std::exp2(expo(rng)), x = mant(rng) * c.scale * std::exp2(expo(rng));
            worstD = std::max(worstD, doubleUlps(c.d(y, x), c.ref(y, x)));
            const float yf = static_cast<float>(y / c.scale * 10), xf = static_cast<float>(x / c.scale * 10);
            worstF = std::max(worstF, floatUlps(c.f(yf, xf), c.ref(yf, xf)));
        }
        EXPECT_LE(worstD, 1.0L) << c.name << " at scale " << c.scale;
        EXPECT_LE(worstF, 0.5001L) << c.name << " at scale " << c.scale;
    }
}

// pow has a float version only (the one Bullet calls): correctly rounded over bases and exponents
// that reach both ends of the float range, negative bases with integral exponents included.
TEST(FMath, PowFloatIsCorrectlyRounded) {
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> base(-7, 7), expo(-40, 40), mant(-1, 1);
    long double worst = 0;
    float atX = 0, atY = 0;
    for (int i = 0; i < 100000; ++i) {
        float x = static_cast<float>(std::exp2(base(rng)));
        float y = static_cast<float>(expo(rng));
        if (i % 4 == 0) x = -x, y = std::round(y);  // odd and even integral powers of negatives
        if (i % 4 == 1) x = static_cast<float>(1 + mant(rng) * 1e-3), y *= 1000;  // near 1, large powers
        const long double ref = std::pow(static_cast<long double>(x), static_cast<long double>(y));
        if (std::fabs(ref) > std::numeric_limits<float>::max()) continue;
        const long double e = floatUlps(qf::pow(x, y), ref);
        if (e > worst) worst = e, atX = x, atY = y;
    }
    EXPECT_LE(worst, 0.5001L) << "pow(" << std::hexfloat << atX << ", " << atY << ")";
}

TEST(FMath, PowSpecialValuesFollowTheCLibrary) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f, -0.0f, 1.0f,  -1.0f,  0.5f,    -0.5f,    2.0f,           -2.0f, 3.0f, -3.0f,
                            2.5f, -2.5f, 1e30f, -1e30f, 0x1p24f, -0x1p24f, 0x1.000002p24f, inf,   -inf, nan};
    for (float x : values)
        for (float y : values) {
            const float expected = std::pow(x, y);
            if (std::isfinite(expected) && expected != 0 && std::isfinite(x) && std::isfinite(y) && x != 0) {
                EXPECT_LE(floatUlps(qf::pow(x, y), std::pow(static_cast<long double>(x), static_cast<long double>(y))),
                          0.5001L)
                    << "pow(" << x << ", " << y << ")";
                continue;
            }
            EXPECT_TRUE(sameValue(qf::pow(x, y), expected)) << "pow(" << x << ", " << y << ")";
        }
}

TEST(FMath, SpecialValues) {
    const double tiny = std::numeric_limits<double>::denorm_min(), big = std::numeric_limits<double>::max();
    const double below1 = std::nextafter(1.0, 0.0), above1 = std::nextafter(1.0, 2.0);
    struct Case {
        const char* what;
        double got, expected;
    };
    const Case cases[] = {
        // signed zeros and tiny arguments come back as they are
        {"sin(-0)", qf::sin(-0.0), -0.0},
        {"sin(tiny)", qf::sin(tiny), tiny},
        {"cos(-0)", qf::cos(-0.0), 1.0},
        {"tan(-0)", qf::tan(-0.0), -0.0},
        {"asin(-0)", qf::asin(-0.0), -0.0},
        {"atan(-0)", qf::atan(-0.0), -0.0},
        {"acos(0)", qf::acos(0.0), static_cast<double>(kPiL / 2)},
        // no value for infinities and NaN
        {"sin(inf)", qf::sin(kInf), kNaN},
        {"cos(-inf)", qf::cos(-kInf), kNaN},
        {"tan(inf)", qf::tan(kInf), kNaN},
        {"sin(nan)", qf::sin(kNaN), kNaN},
        {"exp(nan)", qf::exp(kNaN), kNaN},
        {"log(nan)", qf::log(kNaN), kNaN},
        // asin and acos at the ends of the domain and just outside
        {"asin(1)", qf::asin(1.0), static_cast<double>(kPiL / 2)},
        {"asin(-1)", qf::asin(-1.0), static_cast<double>(-kPiL / 2)},
        {"acos(1)", qf::acos(1.0), 0.0},
        {"acos(-1)", qf::acos(-1.0), static_cast<double>(kPiL)},
        {"asin(1-)", qf::asin(below1), std::asin(below1)},
        {"acos(1-)", qf::acos(below1), std::acos(below1)},
        {"asin(1+)", qf::asin(above1), kNaN},
        {"acos(-1-)", qf::acos(-above1), kNaN},
        {"asin(inf)", qf::asin(kInf), kNaN},
        {"atan(inf)", qf::atan(kInf), static_cast<double>(kPiL / 2)},
        {"atan(-big)", qf::atan(-big), static_cast<double>(-kPiL / 2)},
        // exp: overflow, underflow, exact powers of two
        {"exp(0)", qf::exp(0.0), 1.0},
        {"exp(710)", qf::exp(710.0), kInf},
        {"exp(-inf)", qf::exp(-kInf), 0.0},
        {"exp(-746)", qf::exp(-746.0), 0.0},
        {"exp(-745)", qf::exp(-745.0), std::exp(-745.0)},
        {"exp(1)", qf::exp(1.0), static_cast<double>(std::exp(1.0L))},
        {"exp(inf)", qf::exp(kInf), kInf},
        {"exp2(10)", qf::exp2(10.0), 1024.0},
        {"exp2(-1074)", qf::exp2(-1074.0), tiny},
        {"exp2(-1076)", qf::exp2(-1076.0), 0.0},
        {"exp2(1023)", qf::exp2(1023.0), 0x1p1023},
        {"exp2(1024)", qf::exp2(1024.0), kInf},
        {"exp2(-0.5)", qf::exp2(-0.5), std::sqrt(0.5)},
        // log: domain, zero, infinity, exact powers of two, subnormals
        {"log(1)", qf::log(1.0), 0.0},
        {"log(0)", qf::log(0.0), -kInf},
        {"log(-0)", qf::log(-0.0), -kInf},
        {"log(-1)", qf::log(-1.0), kNaN},
        {"log(inf)", qf::log(kInf), kInf},
        {"log(-inf)", qf::log(-kInf), kNaN},
        {"log2(8)", qf::log2(8.0), 3.0},
        {"log2(tiny)", qf::log2(tiny), -1074.0},
        {"log2(0.5)", qf::log2(0.5), -1.0},
        {"log(tiny)", qf::log(tiny), static_cast<double>(std::log(static_cast<long double>(tiny)))},
        // hypot: an infinity wins over a NaN; no overflow or underflow in between
        {"hypot(inf,nan)", qf::hypot(kInf, kNaN), kInf},
        {"hypot(nan,-inf)", qf::hypot(kNaN, -kInf), kInf},
        {"hypot(nan,1)", qf::hypot(kNaN, 1.0), kNaN},
        {"hypot(-0,0)", qf::hypot(-0.0, 0.0), 0.0},
        {"hypot(3,-4)", qf::hypot(3.0, -4.0), 5.0},
        {"hypot(3e300,4e300)", qf::hypot(3e300, 4e300), 5e300},
        {"hypot(3e-320,4e-320)", qf::hypot(3e-320, 4e-320), 5e-320},
        {"hypot(big,big)", qf::hypot(big, big), kInf},
        {"hypot(1,tiny)", qf::hypot(1.0, tiny), 1.0},
        // the float versions keep the same rules
        {"sinf(-0)", qf::sin(-0.0f), -0.0},
        {"acosf(1.0000001)", qf::acos(1.0000001f), kNaN},
        {"expf(89)", qf::exp(89.0f), kInf},
        {"hypotf(3e38,3e38)", qf::hypot(3e38f, -3e38f), kInf},
        {"hypotf(3e-45,4e-45)", qf::hypot(3e-45f, 4e-45f), static_cast<double>(std::hypot(3e-45f, 4e-45f))},
        {"log2f(0.25)", qf::log2(0.25f), -2.0},
        {"exp2f(-149)", qf::exp2(-149.0f), static_cast<double>(std::numeric_limits<float>::denorm_min())},
    };
    for (const Case& c : cases) EXPECT_TRUE(sameValue(c.got, c.expected)) << c.what;
}

// Where an argument is zero, infinite or NaN the C library is exact (zeros, the quadrant constants),
// so the results must be the same bits, including the sign of zero; elsewhere within rounding.
TEST(FMath, Atan2OfZerosInfinitiesAndEveryQuadrant) {
    const double values[] = {0.0, -0.0, 1.0, -1.0, 2.5, -2.5, kInf, -kInf, kNaN, 1e-310, -1e300};
    for (double y : values)
        for (double x : values) {
            const float yf = static_cast<float>(y), xf = static_cast<float>(x);
            if (std::isfinite(yf) && std::isfinite(xf) && yf != 0 && xf != 0) {
                const long double ref = std::atan2(static_cast<long double>(y), static_cast<long double>(x));
                EXPECT_LE(doubleUlps(qf::atan2(y, x), ref), 0.5001L) << "atan2(" << y << ", " << x << ")";
                EXPECT_LE(floatUlps(qf::atan2(yf, xf),
                                    std::atan2(static_cast<long double>(yf), static_cast<long double>(xf))),
                          0.5001L)
                    << "atan2f(" << yf << ", " << xf << ")";
                continue;
            }
            EXPECT_TRUE(sameValue(qf::atan2(y, x), std::atan2(y, x))) << "atan2(" << y << ", " << x << ")";
            EXPECT_TRUE(sameValue(qf::atan2(yf, xf), std::atan2(yf, xf))) << "atan2f(" << yf << ", " << xf << ")";
        }
}

TEST(FMath, HugeArgumentsAreReducedExactly) {
    // The first is the double closest to a multiple of pi/2: its cosine keeps only the bits past
    // 2^-61 of the reduction. Then pi's neighbours and the largest double.
    const double cases[] = {std::ldexp(6381956970095103.0, 797),
                            0x1.921fb54442d18p+1,
                            0x1.921fb54442d18p+19,
                            0x1.921fb54442d18p+20,
                            1e22,
                            std::numeric_limits<double>::max(),
                            0x1p19,
                            0x1.fffffffffffffp+18};
    for (double x : cases) {
        EXPECT_LE(doubleUlps(qf::sin(x), std::sin(static_cast<long double>(x))), 1.0L) << std::hexfloat << x;
        EXPECT_LE(doubleUlps(qf::cos(x), std::cos(static_cast<long double>(x))), 1.0L) << std::hexfloat << x;
        EXPECT_LE(doubleUlps(qf::sin(-x), -std::sin(static_cast<long double>(x))), 1.0L) << std::hexfloat << -x;
    }
    const float big = std::numeric_limits<float>::max();
    EXPECT_LE(floatUlps(qf::sin(big), std::sin(static_cast<long double>(big))), 0.5001L);
    EXPECT_LE(floatUlps(qf::tan(big), std::tan(static_cast<long double>(big))), 0.5001L);
}

TEST(FMath, SinCosGivesTheBitsOfEachAlone) {
    qf::Random rng(5);
    std::vector<double> xs = {0.0,
                              -0.0,
                              1e-30,
                              -1e-9,
                              0x1.921fb54442d18p-1,
                              3.14159265358979,
                              -2.5,
                              1e22,
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    for (int i = 0; i < 20000; ++i)
        xs.push_back((static_cast<double>(rng.nextU32()) / 4294967296.0 - 0.5) * (i % 2 ? 20.0 : 2e6));
    for (const double x : xs) {
        double s = 0, c = 0;
        qf::sincos(x, s, c);
        const double s1 = qf::sin(x), c1 = qf::cos(x);
        EXPECT_EQ(std::memcmp(&s, &s1, sizeof s), 0) << std::hexfloat << x;
        EXPECT_EQ(std::memcmp(&c, &c1, sizeof c), 0) << std::hexfloat << x;
    }
}

// The same inputs give these exact bits in every build; a compiler, flag or target that rounds a
// step differently (a fused multiply-add, extended precision) changes a fingerprint.
TEST(FMath, ResultsArePinnedToTheBit) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](double v) {
        h ^= bits(v);
        h *= 1099511628211ull;
    };
    // The engine's output is fixed by the standard; the distributions are not, so inputs are made here.
    std::mt19937_64 rng(99);
    auto pick = [&rng](double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(rng() >> 11) * 0x1p-53); };
    for (int i = 0; i < 2000; ++i) {
        const double a = pick(-20, 20), u = pick(-1, 1), w = pick(-700, 700), p = qf::exp2(pick(-20, 20));
        for (double v : {qf::sin(a), qf::cos(a), qf::tan(a), qf::asin(u), qf::acos(u), qf::atan(a), qf::atan2(u, a),
                         qf::hypot(a, u), qf::exp(w), qf::exp2(w), qf::log(p), qf::log2(p), qf::sin(w * 1e20)})
            mix(v);
        const float af = static_cast<float>(a), uf = static_cast<float>(u), pf = static_cast<float>(p);
        for (float v : {qf::sin(af), qf::cos(af), qf::tan(af), qf::acos(uf), qf::atan2(uf, af), qf::hypot(af, uf),
                        qf::exp(uf), qf::exp2(uf), qf::log2(pf)})
            mix(v);
    }
    EXPECT_EQ(h, 13906495633609788405ull);
}

}  // namespace
}  // namespace qf
