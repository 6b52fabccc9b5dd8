/*
 * Checks the scalar helpers at the inputs where plausible implementations differ: ties,
 * saturation, NaN, full buffers, degenerate ranges and angles that wrap. Two rounding rules live
 * side by side and must not be mixed. Conversion to int sends halves to the even neighbour, while
 * text formatting sends them away from zero, so 2.5 becomes 2 in one and "3" in the other.
 */
#include "platform/math/numeric.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qf {
namespace {

TEST(Numeric, RoundToIntSendsHalvesToEven) {
    struct Case {
        float in;
        int expected;
    };
    const Case cases[] = {
        // exact halves
        {0.5f, 0},
        {1.5f, 2},
        {2.5f, 2},
        {3.5f, 4},
        {-0.5f, 0},
        {-1.5f, -2},
        {-2.5f, -2},
        {-3.5f, -4},
        // just off a half
        {2.4999f, 2},
        {2.5001f, 3},
        {-2.5001f, -3},
        // whole numbers and ordinary values
        {0.0f, 0},
        {7.0f, 7},
        {-7.2f, -7},
        {77.78f, 78},
        // out of range saturates
        {3e9f, std::numeric_limits<int>::max()},
        {-3e9f, std::numeric_limits<int>::min()},
    };
    for (const Case& c : cases) EXPECT_EQ(roundToInt(c.in), c.expected) << c.in;
    // Converting NaN to int is undefined in C++, so roundToInt has to settle on 0 before any cast.
    EXPECT_EQ(roundToInt(std::nanf("")), 0);
}

TEST(Numeric, FloorAndCeil) {
    // Truncation would give 0 here; floor goes towards negative infinity.
    EXPECT_EQ(floorToInt(-0.5f), -1);
    EXPECT_EQ(floorToInt(2.9f), 2);
    EXPECT_EQ(ceilToInt(-0.5f), 0);
    EXPECT_EQ(ceilToInt(2.1f), 3);
    EXPECT_EQ(ceilToInt(4.0f), 4);
}

TEST(Numeric, FormatFixedRoundsHalvesAwayFromZero) {
    struct Case {
        double in;
        int decimals;
        const char* expected;
    };
    // The decision rests on the stored value, not on a scaled copy: 2.675 * 100 in double rounds
    // to exactly 267.5, which would wrongly print as 2.68.
    const Case cases[] = {
        // halves, both signs
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.5, 0, "1"},
        {-0.5, 0, "-1"},
        {3.5, 0, "4"},
        // small values never read "-0"
        {0.4, 0, "0"},
        {-0.4, 0, "0"},
        {-0.0, 0, "0"},
        {-0.004, 2, "0.00"},
        // carries that add a digit
        {9.5, 0, "10"},
        {99.5, 0, "100"},
        {-9.96, 1, "-10.0"},
        // ordinary values; 7 of 9 as a percentage
        {7.0 / 9.0 * 100.0, 0, "78"},
        {1234567.0, 0, "1234567"},
        {3.0, 2, "3.00"},
        // decimals: exact binary halves round up, 2.675 is stored below the half
        {1.25, 1, "1.3"},
        {0.125, 2, "0.13"},
        {2.675, 2, "2.67"},
        {-1.005, 2, "-1.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatFixed(c.in, c.decimals), c.expected) << c.in << " " << c.decimals;
    EXPECT_EQ(formatF0(2.5), "3");
    EXPECT_EQ(formatF0(static_cast<double>(77.77778f)), "78");
    // 1e20 is beyond the int64_t range of about 9.2e18, so formatting cannot go through a 64-bit
    // integer.
    EXPECT_EQ(formatF0(1e20), "100000000000000000000");
    EXPECT_EQ(formatF0(std::nan("")), "NaN");
    EXPECT_EQ(formatF0(-INFINITY), "-Infinity");
}

TEST(Numeric, FormatIntIsPlainDigits) {
    EXPECT_EQ(formatInt(0), "0");
    EXPECT_EQ(formatInt(-7), "-7");
    EXPECT_EQ(formatInt(1234567), "1234567");
    // The magnitude of the minimum does not fit in int64_t, so simply negating it before
    // extracting digits would overflow.
    EXPECT_EQ(formatInt(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(formatInt(std::numeric_limits<int64_t>::max()), "9223372036854775807");
}

TEST(Numeric, FormatIntToRespectsCapacity) {
    char buf[4];
    // The result counts characters without the terminator: three plus the terminator fill the four
    // bytes exactly.
    EXPECT_EQ(formatIntTo(buf, sizeof buf, -42), 3);
    EXPECT_STREQ(buf, "-42");
    // "1234" needs five bytes with its terminator.
    EXPECT_EQ(formatIntTo(buf, sizeof buf, 1234), -1);
    // A failed call leaves an empty string, not cut-off digits or the earlier "-42".
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(formatIntTo(buf, 0, 1), -1);
}

TEST(Numeric, PingPongRisesAndFalls) {
    struct Case {
        float t, length, expected;
    };
    // The cycle is twice the length: at 7.5 with length 4 the value is 8 - 7.5 = 0.5, and -5 wraps
    // to 3.
    const Case cases[] = {
        {0, 4, 0},  {1, 4, 1},  {4, 4, 4}, {5, 4, 3}, {7.5f, 4, 0.5f}, {8, 4, 0}, {9, 4, 1},  // one cycle and on
        {-1, 4, 1}, {-5, 4, 3},                                                               // before zero mirrors
        {3, 0, 0},  {3, -2, 0},                                                               // degenerate length
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(pingPong(c.t, c.length), c.expected) << c.t << " " << c.length;
}

TEST(Numeric, MoveTowardsNeverPassesTarget) {
    struct Case {
        float from, to, step, expected;
    };
    const Case cases[] = {
        {0, 10, 3, 3}, {10, 0, 3, 7}, {9, 10, 3, 10}, {-9, -10, 3, -10}, {5, 5, 1, 5}, {0, 10, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(moveTowards(c.from, c.to, c.step), c.expected) << c.from << "->" << c.to;
}

TEST(Numeric, InterpolationClampsFactor) {
    EXPECT_FLOAT_EQ(lerp(2, 4, 0.5f), 3);
    EXPECT_FLOAT_EQ(lerp(2, 4, -1), 2);
    EXPECT_FLOAT_EQ(lerp(2, 4, 5), 4);
    EXPECT_FLOAT_EQ(lerpUnclamped(2, 4, 2), 6);
    EXPECT_FLOAT_EQ(inverseLerp(2, 4, 3), 0.5f);
    EXPECT_FLOAT_EQ(inverseLerp(2, 4, 10), 1);
    // Equal ends would mean dividing by zero, so the result is fixed at 0.
    EXPECT_FLOAT_EQ(inverseLerp(3, 3, 10), 0);
    EXPECT_FLOAT_EQ(smoothStep(0, 10, 0.5f), 5);
    // 3 * 0.25^2 - 2 * 0.25^3 = 0.15625, times the range of 10.
    EXPECT_FLOAT_EQ(smoothStep(0, 10, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(smoothStep(0, 10, 2), 10);
    EXPECT_FLOAT_EQ(clamp01(-3), 0);
    EXPECT_EQ(clamp(12, 0, 10), 10);
}

TEST(Numeric, AnglesWrapTheShortWay) {
    EXPECT_FLOAT_EQ(repeat(-1, 360), 359);
    EXPECT_FLOAT_EQ(repeat(720, 360), 0);
    // 10 - 350 = -340, which wraps by a full turn to 20.
    EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
    // Both directions are equally short at a half turn; the tie goes to +180.
    EXPECT_FLOAT_EQ(deltaAngle(0, 180), 180);
    EXPECT_FLOAT_EQ(deltaAngle(0, 540), 180);
    EXPECT_FLOAT_EQ(moveTowardsAngle(350, 10, 5), 355);
    // Only 20 degrees remain, less than the step, so the target comes back as given, 10 and not
    // 370.
    EXPECT_FLOAT_EQ(moveTowardsAngle(350, 10, 30), 10);
}

TEST(Numeric, SignAndApproximately) {
    // Zero counts as positive, so sign never gives 0 for it.
    EXPECT_EQ(sign(0.0f), 1.0f);
    EXPECT_EQ(sign(-0.1f), -1.0f);
    EXPECT_TRUE(approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(approximately(0.0f, 0.0f));
    // The tolerance grows with the operands: 0.5 passes at a million, while 0.001 fails at 1.
    EXPECT_TRUE(approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(approximately(1.0f, 1.001f));
    EXPECT_FLOAT_EQ(90.0f * kDeg2Rad, kPi / 2);
    EXPECT_FLOAT_EQ(kPi * kRad2Deg, 180.0f);
}

}  // namespace
}  // namespace qf
