/*
 * Checks the vector helpers on small inputs whose results can be worked out by hand. Most
 * expectations use the vectors' own ==, which has a tolerance, so the first test fixes that
 * tolerance for the ones after it. Zero-length inputs get their own checks, since dividing by
 * their length would give NaN.
 */
#include "platform/math/vec.hpp"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(Vec, EqualityUsesSquaredDistanceThreshold) {
    // Squared difference 8.1e-11 is below the 1e-10 threshold, 1.21e-10 is above it.
    EXPECT_TRUE((Vec3{1, 2, 3} == Vec3{1, 2, 3.000009f}));
    EXPECT_FALSE((Vec3{0, 0, 0} == Vec3{0, 0, 1.1e-5f}));
    EXPECT_TRUE((Vec3{0, 0, 0} == Vec3{0, 0, 9e-6f}));
    EXPECT_TRUE((Vec3{0, 0, 0} != Vec3{0, 1.1e-5f, 0}));
    EXPECT_TRUE((Vec2{0, 0} == Vec2{9e-6f, 0}));
    EXPECT_FALSE((Vec2{0, 0} == Vec2{1.1e-5f, 0}));
}

TEST(Vec, NormalizedGivesZeroForTinyVectors) {
    EXPECT_EQ(normalized(Vec3{0, 3, 4}), (Vec3{0, 0.6f, 0.8f}));
    EXPECT_FLOAT_EQ(length(normalized(Vec3{1e-4f, 0, 0})), 1.0f);
    Vec3 tiny = normalized(Vec3{9e-6f, 0, 0});
    // Read as a plain float: Vec3's == would also take an unchanged 9e-6 for zero, because its
    // square, 8.1e-11, is under the threshold.
    EXPECT_EQ(tiny.x, 0.0f);
    EXPECT_EQ(normalized(Vec2{0, 0}).x, 0.0f);
}

TEST(Vec, LerpClampsFactorButUnclampedExtrapolates) {
    Vec3 a{0, 0, 0}, b{10, -10, 2};
    EXPECT_EQ(lerp(a, b, 0.25f), (Vec3{2.5f, -2.5f, 0.5f}));
    EXPECT_EQ(lerp(a, b, -1.0f), a);
    EXPECT_EQ(lerp(a, b, 3.0f), b);
    EXPECT_EQ(lerpUnclamped(a, b, 2.0f), (Vec3{20, -20, 4}));
    EXPECT_EQ(lerp(Vec2{0, 0}, Vec2{4, 2}, 7.0f), (Vec2{4, 2}));
}

TEST(Vec, MoveTowardsNeverPassesTarget) {
    struct Case {
        Vec3 from, to;
        float step;
        Vec3 expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},   // partial step along the line
        {{0, 0, 0}, {3, 4, 0}, 5, {3, 4, 0}},    // step equal to the distance lands exactly
        {{0, 0, 0}, {3, 4, 0}, 100, {3, 4, 0}},  // large step stops at the target
        {{1, 1, 1}, {1, 1, 1}, 2, {1, 1, 1}},    // already there: no division by zero
        {{0, 0, 0}, {0, 0, 10}, 0, {0, 0, 0}},   // zero step stays
    };
    for (const Case& c : cases) {
        EXPECT_EQ(moveTowards(c.from, c.to, c.step), c.expected) << c.step;
    }
    EXPECT_EQ(moveTowards(Vec2{0, 0}, Vec2{0, 2}, 0.5f), (Vec2{0, 0.5f}));
}

TEST(Vec, AnglesProjectionAndReflection) {
    EXPECT_NEAR(angleBetween(Vec3::right(), Vec3::forward()), 90.0f, 1e-4f);
    // For opposite vectors a cosine rounded just past -1 would turn into NaN in acos and fail this
    // check.
    EXPECT_NEAR(angleBetween(Vec3{1, 1, 0}, Vec3{-2, -2, 0}), 180.0f, 1e-3f);
    EXPECT_NEAR(angleBetween(Vec3{1, 0, 0}, Vec3{1, 1, 0}), 45.0f, 1e-4f);
    EXPECT_EQ(angleBetween(Vec3{}, Vec3::up()), 0.0f);
    EXPECT_NEAR(angleBetween(Vec2{1, 0}, Vec2{0, -1}), 90.0f, 1e-4f);

    // The length of the second vector cancels out: dot 8 over squared length 4, times 2, gives 4.
    EXPECT_EQ(project(Vec3{3, 4, 5}, Vec3{0, 2, 0}), (Vec3{0, 4, 0}));
    EXPECT_EQ(project(Vec3{3, 4, 5}, Vec3{}), Vec3::zero());
    EXPECT_EQ(reflect(Vec3{1, -1, 0}, Vec3::up()), (Vec3{1, 1, 0}));
}

TEST(Vec, CrossFollowsLeftHandedAxes) {
    // Swapping the operands flips the sign, so these three fix the order as well as the
    // handedness.
    EXPECT_EQ(cross(Vec3::up(), Vec3::forward()), Vec3::right());
    EXPECT_EQ(cross(Vec3::forward(), Vec3::right()), Vec3::up());
    EXPECT_EQ(cross(Vec3::right(), Vec3::up()), Vec3::forward());
}

TEST(Vec, ArithmeticAndConversions) {
    Vec3 v{1, 2, 3};
    v += Vec3{1, 1, 1};
    v *= 2.0f;
    EXPECT_EQ(v, (Vec3{4, 6, 8}));
    EXPECT_EQ(0.5f * v - Vec3::one(), (Vec3{1, 2, 3}));
    EXPECT_EQ(-v / 2.0f, (Vec3{-2, -3, -4}));
    EXPECT_EQ(scale(Vec3{1, 2, 3}, Vec3{2, 0, -1}), (Vec3{2, 0, -3}));
    EXPECT_FLOAT_EQ(distance(Vec3{1, 1, 1}, Vec3{1, 4, 5}), 5.0f);
    EXPECT_EQ(toVec3(Vec2{1, 2}), (Vec3{1, 2, 0}));
    EXPECT_EQ(toVec2(Vec3{1, 2, 3}), (Vec2{1, 2}));
    // Evaluated by the compiler, so these operations must stay constexpr or the build breaks.
    static_assert(Vec3{1, 2, 3}.y == 2.0f && dot(Vec3::up(), Vec3::up()) == 1.0f);
}

}  // namespace
}  // namespace qf
