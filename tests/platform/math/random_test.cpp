/*
 * Checks the seeded random generator: the seed fixes the sequence, integer ranges leave out their
 * second bound, and float ranges stay within both bounds. The spread of values is judged by
 * drawing thousands of them and looking at extremes, counts or a mean. Each test makes its own
 * generators from fixed seeds, so results repeat, but adding or moving a draw inside a test shifts
 * the values after it.
 */
#include "platform/math/random.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace qf {
namespace {

// Advances the caller's generator by n, so a second call goes on where the first one stopped.
std::vector<uint32_t> draws(Random& r, int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(r.nextU32());
    return out;
}

TEST(Random, SameSeedSameSequence) {
    Random a(12345), b(12345), c(12346);
    std::vector<uint32_t> first = draws(a, 64);
    EXPECT_EQ(first, draws(b, 64));
    EXPECT_NE(first, draws(c, 64));
    // a has already given 64 values; seeding again must put it back to the very start.
    a.seed(12345);
    EXPECT_EQ(first, draws(a, 64));
}

TEST(Random, SequenceIsPinned) {
    // Recorded replays depend on these exact values; a change here breaks every saved seed.
    Random r(1);
    const std::vector<uint32_t> expected = {1695105466u, 1423115009u, 634581793u, 1068227753u};
    EXPECT_EQ(draws(r, 4), expected);
}

TEST(Random, IntegerRangeExcludesUpperBound) {
    Random r(3);
    // An empty range gives its first bound, and [-7, -6) holds only -7.
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(-7, -6), -7);
    int lo = INT_MAX, hi = INT_MIN;
    int counts[16] = {};
    for (int i = 0; i < 160000; ++i) {
        int v = r.range(4, 20);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        // The guard keeps a value out of range from writing outside counts; lo and hi still report
        // it below.
        if (v >= 4 && v < 20) ++counts[v - 4];
    }
    EXPECT_EQ(lo, 4);
    EXPECT_EQ(hi, 19);
    // Each value should take about 10000 draws; a biased mapping shows up well beyond 5%.
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);
}

TEST(Random, IntegerRangeMirroredAndExtreme) {
    Random r(4);
    int lo = INT_MAX, hi = INT_MIN;
    for (int i = 0; i < 2000; ++i) {
        int v = r.range(10, 5);  // mirrored: (5, 10]
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, 6);
    EXPECT_EQ(hi, 10);
    // The full int span must not overflow.
    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 200; ++i) {
        // The width is 2^32 - 1, which does not fit in an int.
        int v = r.range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
        sawNegative |= v < 0;
        sawPositive |= v > 0;
    }
    EXPECT_TRUE(sawNegative && sawPositive);
}

TEST(Random, FloatRangeStaysInsideInclusiveBounds) {
    Random r(5);
    EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 100000; ++i) {
        float v = r.range(-3.0f, 7.0f);
        // ASSERT ends the test at the first bad value instead of reporting up to 100000 of them.
        ASSERT_GE(v, -3.0f);
        ASSERT_LE(v, 7.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        float u = r.value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    // 0.01 of a width of 10 is a thousandth, so about 100 of the 100000 draws should land this
    // close to each end.
    EXPECT_LT(lo, -2.99f);
    EXPECT_GT(hi, 6.99f);
    // Swapped bounds are accepted and cover the same interval.
    float swapped = r.range(7.0f, -3.0f);
    EXPECT_GE(swapped, -3.0f);
    EXPECT_LE(swapped, 7.0f);
}

TEST(Random, GeometricDraws) {
    Random r(6);
    Vec3 sum{};
    for (int i = 0; i < 20000; ++i) {
        ASSERT_LE(sqrLength(r.insideUnitCircle()), 1.0f);
        ASSERT_LE(sqrLength(r.insideUnitSphere()), 1.0f);
        Vec3 d = r.onUnitSphere();
        ASSERT_NEAR(length(d), 1.0f, 1e-5f);
        sum += d;
        Quat q = r.rotation();
        ASSERT_NEAR(dot(q, q), 1.0f, 1e-5f);
    }
    // Directions spread evenly: their mean is near the centre.
    EXPECT_LT(length(sum / 20000.0f), 0.03f);
}

}  // namespace
}  // namespace qf
