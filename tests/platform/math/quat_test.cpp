/*
 * Pins down the conventions of the quaternion type: which way positive angles turn, in what order
 * Euler axes apply, and how rotations convert, interpolate and invert. Full rotations are mostly
 * compared by the angle between them, so q and -q count as equal, while rotated axis vectors go
 * through the vectors' own tolerant ==. The round trips only show that toEuler and fromEuler agree
 * with each other; the axis and order tests at the top fix what the angles mean.
 */
#include "platform/math/quat.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/math/random.hpp"

namespace qf {
namespace {

// Rotations are compared by the angle between them; operator== alone allows about 0.16 degrees.
void expectSameRotation(Quat a, Quat b, float toleranceDeg = 0.01f) {
    // A NaN angle fails this less-than as well, so a broken quaternion shows up as a failure with
    // its components printed.
    EXPECT_LT(angleBetween(a, b), toleranceDeg) << "a=(" << a.x << "," << a.y << "," << a.z << "," << a.w << ") b=("
                                                << b.x << "," << b.y << "," << b.z << "," << b.w << ")";
}

TEST(Quat, PositiveAnglesFollowLeftHandedAxes) {
    EXPECT_EQ(Quat::fromEuler(0, 90, 0) * Vec3::forward(), Vec3::right());
    EXPECT_EQ(Quat::fromEuler(90, 0, 0) * Vec3::forward(), Vec3::down());
    EXPECT_EQ(Quat::fromEuler(0, 0, 90) * Vec3::right(), Vec3::up());
    EXPECT_EQ(Quat::angleAxis(90, Vec3::up()) * Vec3::forward(), Vec3::right());
    // The axis need not have unit length: {0, 5, 0} has to turn exactly as up does. A zero axis
    // names no direction and gives identity.
    EXPECT_EQ(Quat::angleAxis(90, Vec3{0, 5, 0}) * Vec3::forward(), Vec3::right());
    EXPECT_EQ(Quat::angleAxis(30, Vec3{}), Quat::identity());
}

TEST(Quat, EulerAppliesZThenXThenY) {
    // right -Z-> up -X-> forward -Y-> right; the other five orders end elsewhere.
    EXPECT_EQ(Quat::fromEuler(90, 90, 90) * Vec3::right(), Vec3::right());
    // One vector alone would leave a spin about its result unchecked. This second one goes up -Z->
    // left -X-> left -Y-> forward.
    EXPECT_EQ(Quat::fromEuler(90, 90, 90) * Vec3::up(), Vec3::forward());

    // Three unequal angles catch mix-ups that right angles can hide. The product below reads from
    // right to left: z, then x, then y.
    Vec3 e{30, 50, 70};
    Quat composed =
        Quat::angleAxis(e.y, Vec3::up()) * Quat::angleAxis(e.x, Vec3::right()) * Quat::angleAxis(e.z, Vec3::forward());
    expectSameRotation(Quat::fromEuler(e), composed, 1e-3f);
}

TEST(Quat, CompositionAppliesRightOperandFirst) {
    Quat a = Quat::angleAxis(90, Vec3::up());
    Quat b = Quat::angleAxis(90, Vec3::right());
    Vec3 v{0.3f, -0.2f, 0.9f};
    EXPECT_EQ((a * b) * v, a * (b * v));
    // up -b-> forward -a-> right; applying a first would give forward.
    EXPECT_EQ((a * b) * Vec3::up(), Vec3::right());
}

TEST(Quat, EulerRoundTrip) {
    struct Case {
        Vec3 in;
        bool checkAngles;  // false where another triple names the same rotation
        Vec3 expected;
    };
    // At the lock z is folded into y with a sign that depends on the pitch: at 90 it is y - z (30
    // - 20 = 10), at -90 it is y + z (30 + 20 = 50). A pitch of 120 comes back as 180 - 120 = 60
    // with y and z turned by 180.
    const Case cases[] = {
        {{0, 0, 0}, true, {0, 0, 0}},
        {{30, 60, 90}, true, {30, 60, 90}},
        {{10, 200, 350}, true, {10, 200, 350}},
        // negative inputs read back in [0, 360)
        {{-30, -60, -90}, true, {330, 300, 270}},
        {{0, -90, 0}, true, {0, 270, 0}},
        {{0, 360, 720}, true, {0, 0, 0}},
        // float noise just below zero reads as 0, not as ~360
        {{0, -0.00001f, 0}, true, {0, 0, 0}},
        // gimbal lock: the turn about the vertical goes into y
        {{90, 45, 0}, true, {90, 45, 0}},
        {{90, 30, 20}, true, {90, 10, 0}},
        {{-90, 30, 20}, true, {270, 50, 0}},
        {{270, 0, 45}, true, {270, 45, 0}},
        // near the lock and beyond 90 degrees of pitch
        {{89.9f, 40, 10}, false, {}},
        {{89.99f, 40, 10}, false, {}},
        {{-89.999f, 40, 10}, false, {}},
        {{120, 0, 0}, true, {60, 180, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "in=(" << c.in.x << "," << c.in.y << "," << c.in.z << ")");
        Quat q = Quat::fromEuler(c.in);
        Vec3 out = toEuler(q);
        for (float a : {out.x, out.y, out.z}) {
            EXPECT_GE(a, 0.0f);
            // 360 itself is out of range. Floats near 360 lie about 3e-5 apart, so adding 360 to
            // the -0.00001 case would round to exactly 360 and fail here.
            EXPECT_LT(a, 360.0f);
        }
        if (c.checkAngles) {
            EXPECT_NEAR(out.x, c.expected.x, 2e-3f);
            EXPECT_NEAR(out.y, c.expected.y, 2e-3f);
            EXPECT_NEAR(out.z, c.expected.z, 2e-3f);
        }
        // Runs for every case, including those whose angles are not compared.
        expectSameRotation(Quat::fromEuler(out), q, 0.01f);
    }
}

TEST(Quat, EulerRoundTripForRandomRotations) {
    Random rng(7);
    for (int i = 0; i < 2000; ++i) {
        Quat q = rng.rotation();
        expectSameRotation(Quat::fromEuler(toEuler(q)), q, 0.01f);
    }
}

TEST(Quat, PartialEulerAnglesAreTheSameBits) {
    Random rng(11);
    // Random turns, plus both gimbal locks and a turn just beside one.
    std::vector<Quat> turns = {Quat::fromEuler(90, 30, 0), Quat::fromEuler(270, 200, 0),
                               Quat::fromEuler(89.999f, 10, 5)};
    for (int i = 0; i < 2000; ++i) turns.push_back(rng.rotation());
    for (const Quat q : turns) {
        const Vec3 all = toEuler(q), yz = eulerYZ(q);
        // The members are compared one by one because Vec3's == has a tolerance and would hide a
        // difference in the last bits.
        EXPECT_EQ(eulerX(q), all.x);
        EXPECT_EQ(yz.x, 0.0f);
        EXPECT_EQ(yz.y, all.y);
        EXPECT_EQ(yz.z, all.z);
    }
}

TEST(Quat, LookRotationPointsForwardAndKeepsUpright) {
    // The lengths differ on purpose, hence normalized() below. None of these is vertical: looking
    // straight up or down leaves the up axis horizontal, which would fail the last check of the
    // loop.
    const Vec3 directions[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {-3, -1, 0.5f}, {0, 0, 1}};
    for (Vec3 d : directions) {
        SCOPED_TRACE(testing::Message() << d.x << "," << d.y << "," << d.z);
        Quat q = Quat::lookRotation(d);
        EXPECT_EQ(q * Vec3::forward(), normalized(d));
        // Upright: no roll, so right stays horizontal and up leans towards world up.
        EXPECT_NEAR((q * Vec3::right()).y, 0.0f, 1e-5f);
        EXPECT_GT((q * Vec3::up()).y, 0.0f);
    }
    EXPECT_EQ(Quat::lookRotation(Vec3::back()) * Vec3::up(), Vec3::up());
    EXPECT_EQ(Quat::lookRotation(Vec3::forward(), Vec3::right()) * Vec3::up(), Vec3::right());
}

TEST(Quat, LookRotationDegenerateInputs) {
    EXPECT_EQ(Quat::lookRotation(Vec3{}), Quat::identity());
    // Forward parallel to up: still looks the right way, as a pure pitch.
    for (Vec3 d : {Vec3::up(), Vec3{0, -2, 0}}) {
        Quat q = Quat::lookRotation(d);
        EXPECT_EQ(q * Vec3::forward(), normalized(d));
        EXPECT_EQ(q * Vec3::right(), Vec3::right());
    }
    // Positive pitch turns forward down, so looking up is -90, which reads back as 270.
    EXPECT_NEAR(toEuler(Quat::lookRotation(Vec3::up())).x, 270.0f, 1e-3f);
}

TEST(Quat, InterpolationEndpointsMidpointAndShortestPath) {
    using Interp = Quat (*)(Quat, Quat, float);
    const Interp interps[] = {slerp, nlerp};
    Quat a = Quat::identity();
    Quat b = Quat::angleAxis(90, Vec3::up());
    Quat bFlipped{-b.x, -b.y, -b.z, -b.w};  // same rotation, opposite hemisphere
    for (Interp f : interps) {
        expectSameRotation(f(a, b, 0), a);
        expectSameRotation(f(a, b, 1), b);
        // By symmetry both functions agree half way. At t = 0.25 nlerp would reach about 21.6
        // degrees instead of 22.5, so the quarter point further down is for slerp alone.
        expectSameRotation(f(a, b, 0.5f), Quat::angleAxis(45, Vec3::up()));
        // Blending towards the flipped quaternion without changing its sign would go the long way,
        // 270 degrees, and be at -135 half way.
        expectSameRotation(f(a, bFlipped, 0.5f), Quat::angleAxis(45, Vec3::up()));
        // t is clamped
        expectSameRotation(f(a, b, -1), a);
        expectSameRotation(f(a, b, 2), b);
    }
    // Only slerp keeps constant angular speed.
    expectSameRotation(slerp(a, b, 0.25f), Quat::angleAxis(22.5f, Vec3::up()));
    expectSameRotation(slerpUnclamped(a, b, 2), Quat::angleAxis(180, Vec3::up()));
}

TEST(Quat, AngleBetweenIsShortestAndSignFree) {
    Quat r90 = Quat::angleAxis(90, Vec3::right());
    EXPECT_NEAR(angleBetween(Quat::identity(), r90), 90, 1e-3f);
    EXPECT_NEAR(angleBetween(Quat::identity(), Quat::angleAxis(270, Vec3::up())), 90, 1e-3f);
    EXPECT_NEAR(angleBetween(Quat::identity(), Quat::angleAxis(180, Vec3::up())), 180, 1e-3f);
    EXPECT_EQ(angleBetween(r90, Quat{-r90.x, -r90.y, -r90.z, -r90.w}), 0.0f);
    EXPECT_TRUE(r90 == (Quat{-r90.x, -r90.y, -r90.z, -r90.w}));
}

TEST(Quat, FromToRotation) {
    struct Case {
        Vec3 from, to;
    };
    const Case cases[] = {
        {Vec3::right(), Vec3::up()},        {Vec3{1, 2, 3}, Vec3{-3, 0.5f, 2}},
        {Vec3::forward(), Vec3::forward()}, {Vec3::forward(), Vec3::back()},  // opposite: any half turn will do
        {Vec3::right(), Vec3{-4, 0, 0}},
    };
    for (const Case& c : cases) {
        Quat q = Quat::fromToRotation(c.from, c.to);
        EXPECT_EQ(q * normalized(c.from), normalized(c.to));
    }
    // Landing on the target still allows an extra spin about it; an angle of exactly 90 shows that
    // the shortest turn was chosen.
    EXPECT_NEAR(angleBetween(Quat::identity(), Quat::fromToRotation(Vec3::right(), Vec3::up())), 90, 1e-3f);
}

TEST(Quat, RotateTowardsStepsWithoutOvershoot) {
    Quat from = Quat::identity();
    Quat to = Quat::angleAxis(90, Vec3::up());
    // The angle alone does not tell the direction of the step, so the next check compares the
    // whole rotation.
    EXPECT_NEAR(angleBetween(from, rotateTowards(from, to, 30)), 30, 1e-3f);
    expectSameRotation(rotateTowards(from, to, 30), Quat::angleAxis(30, Vec3::up()));
    EXPECT_EQ(rotateTowards(from, to, 100), to);
    EXPECT_EQ(rotateTowards(from, to, -5), from);
}

TEST(Quat, InverseAndNormalize) {
    Quat q = Quat::fromEuler(20, 40, 60);
    expectSameRotation(q * inverse(q), Quat::identity());
    Vec3 v{1, 2, 3};
    EXPECT_EQ(inverse(q) * (q * v), v);
    Quat scaled{q.x * 3, q.y * 3, q.z * 3, q.w * 3};
    EXPECT_FLOAT_EQ(dot(normalized(scaled), normalized(scaled)), 1.0f);
    // A quaternion three times too long must still invert to the same rotation, so inverse cannot
    // rely on unit input.
    expectSameRotation(inverse(scaled), inverse(q));
    EXPECT_EQ(normalized(Quat{0, 0, 0, 0}), Quat::identity());
}

}  // namespace
}  // namespace qf
