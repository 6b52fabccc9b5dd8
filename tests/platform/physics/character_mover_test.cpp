/*
 * Checks the character controller directly on PhysicsWorld, without scene objects or components.
 * The fixture puts a character on flat ground; each test adds an obstacle, pushes the character
 * with many short moves and checks where it ended, whether it is grounded and which hits were
 * reported. A move takes effect at once and reports its hits through a callback, while trigger
 * events are read from the world after a step. Walking always adds a small downward pull, because
 * the move itself has no gravity of its own here.
 */
#include "platform/physics/physics_world.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace qf {
namespace {

// half is the half size: a box at x = 2.5 with half.x = 0.5 has its near face at x = 2.
ColliderDef box(Vec3 pos, Vec3 half, uint64_t user, Quat rot = {}) {
    ColliderDef d;
    d.shape = BoxShape{half};
    d.position = pos;
    d.rotation = rot;
    d.userData = user;
    return d;
}

// Flat ground with its top at y = 0 and a character standing on it at the origin.
struct CharacterFixture : ::testing::Test {
    // Must stay above ground, whose initializer already adds a collider to it; members are
    // initialized in the order they are declared.
    PhysicsWorld w;
    ColliderId ground = w.addCollider(box({0, -0.5f, 0}, {50, 0.5f, 50}, 1));
    CharacterId ch;
    // Filled by walk alone and kept between calls, so a test with several rounds has to clear it.
    std::vector<CharacterHit> hits;

    void SetUp() override {
        CharacterDef d;
        d.radius = 0.4f;
        d.height = 2.0f;
        d.center = {0, 1, 0};  // position is the feet
        d.userData = 99;
        ch = w.addCharacter(d);
        settle();
    }
    void settle() {
        // Short downward moves press the character onto the ground. They pass no callback, so hits
        // stays untouched.
        for (int i = 0; i < 3; ++i) w.move(ch, {0, -0.2f, 0});
    }
    // Walks in `dir` for n moves of `stepLen`, with gravity's pull each time.
    void walk(Vec3 dir, int n, float stepLen = 0.1f) {
        // dir is used as it is, so it has to be a unit vector for stepLen to be the distance
        // walked.
        for (int i = 0; i < n; ++i)
            w.move(ch, dir * stepLen + Vec3{0, -0.1f, 0}, [&](const CharacterHit& h) { hits.push_back(h); });
    }
    bool hitCollider(ColliderId id) const {
        for (const CharacterHit& h : hits)
            if (h.collider == id) return true;
        return false;
    }
};

TEST_F(CharacterFixture, StandsOnGroundKeepingTheSkin) {
    EXPECT_TRUE(w.isGrounded(ch));
    // The feet stay a small gap above y = 0 instead of touching it.
    EXPECT_NEAR(w.characterPosition(ch).y, 0.08f, 0.03f);
    w.move(ch, {0, 0, 0});
    EXPECT_TRUE(w.isGrounded(ch)) << "standing still is still grounded";
    w.move(ch, {0, 1, 0});
    EXPECT_FALSE(w.isGrounded(ch)) << "moving up leaves the ground";
}

TEST_F(CharacterFixture, SlidesAlongAWallAndReportsIt) {
    // Wall face at x = 2, walked into at 45 degrees.
    ColliderId wall = w.addCollider(box({2.5f, 2, 0}, {0.5f, 2, 10}, 5));
    walk(normalized(Vec3{1, 0, 1}), 40);
    Vec3 p = w.characterPosition(ch);
    // The centre can come no nearer than the wall face less the radius, 2 - 0.4 = 1.6.
    EXPECT_LT(p.x, 2 - 0.4f + 0.01f) << "never through the wall";
    EXPECT_GT(p.x, 2 - 0.4f - 0.15f) << "ended against it";
    // 40 moves at 45 degrees carry 40 * 0.0707 = 2.83 along z, so the wall may take only a little
    // of it.
    EXPECT_GT(p.z, 2.5f) << "kept moving along it";
    ASSERT_TRUE(hitCollider(wall));
    for (const CharacterHit& h : hits) {
        if (h.collider != wall) continue;
        EXPECT_EQ(h.user, 5u);
        EXPECT_NEAR(h.normal.x, -1, 1e-2f);
        // A hit reports the whole move that was asked for, downward pull included: sqrt(0.01 +
        // 0.01) = 0.141, not the part left after sliding.
        EXPECT_NEAR(h.moveLength, length(normalized(Vec3{1, 0, 1}) * 0.1f + Vec3{0, -0.1f, 0}), 1e-5f);
        EXPECT_NEAR(length(h.moveDirection), 1, 1e-4f);
        // 0.0707 of 0.1414 points along x.
        EXPECT_NEAR(h.moveDirection.x, 0.5f, 1e-4f);
    }
}

TEST_F(CharacterFixture, ClimbsLowStepsOnlyAndRefusesSteepSlopes) {
    struct Case {
        const char* why;
        float stepHeight;
        Quat tilt;
        bool climbs;
    };
    const Case cases[] = {
        {"step below stepOffset", 0.2f, {}, true},
        {"step above stepOffset", 0.5f, {}, false},
        {"gentle ramp", 0, Quat::fromEuler(0, 0, 20), true},
        {"slope steeper than the limit", 0, Quat::fromEuler(0, 0, 60), false},
    };
    for (const Case& c : cases) {
        PhysicsWorld& world = w;
        // The cases share one character, so each starts again from the same place, settled and
        // with no old hits.
        w.setCharacterPosition(ch, {0, 0.1f, 0});
        settle();
        hits.clear();
        ColliderId obstacle;
        if (c.stepHeight > 0) {
            // The block's near face is at x = 2 and its top at y = stepHeight.
            obstacle = world.addCollider(box({4, c.stepHeight / 2, 0}, {2, c.stepHeight / 2, 5}, 7));
        } else {
            // Long tilted slab whose lower edge dips into the ground at x = 2.
            Vec3 half{3, 0.5f, 5};
            // The offset is tilted with the slab, so at either angle the point 0.05 below its top
            // at the lower end lands on {2, 0, 0}. The edge then sticks out less than 0.05 and is
            // no step in itself.
            Vec3 mid = Vec3{2, 0, 0} + c.tilt * Vec3{half.x, -half.y + 0.05f, 0};
            obstacle = world.addCollider(box(mid, half, 7, c.tilt));
        }
        // 30 moves of 0.1 reach x = 3 on free ground, so 2.5 means the character got onto the
        // obstacle and less than 2 means it was stopped.
        walk({1, 0, 0}, 30);
        Vec3 p = w.characterPosition(ch);
        if (c.climbs) {
            EXPECT_GT(p.x, 2.5f) << c.why;
            EXPECT_GT(p.y, 0.1f) << c.why;
            EXPECT_TRUE(w.isGrounded(ch)) << c.why;
        } else {
            EXPECT_LT(p.x, 2.0f) << c.why;
            EXPECT_LT(p.y, 0.2f) << c.why;
        }
        EXPECT_TRUE(hitCollider(obstacle)) << c.why;
        // Left in place, the obstacle would block the next case too.
        world.removeCollider(obstacle);
    }
}

TEST_F(CharacterFixture, TriggersAreNoObstacleButNoticeTheCharacter) {
    ColliderDef t = box({1, 1, 0}, {0.25f, 1, 2}, 3);
    t.trigger = true;
    ColliderId trig = w.addCollider(t);
    int enters = 0;
    // The trigger spans x from 0.75 to 1.25, and 20 moves of 0.1 take the character right through
    // it. Each move is followed by a step, after which the events are read.
    for (int i = 0; i < 20; ++i) {
        walk({1, 0, 0}, 1);
        w.step(0.02f);
        for (const ContactEvent& e : w.events())
            if (e.self == trig && e.other == w.characterCollider(ch)) {
                EXPECT_EQ(e.otherUser, 99u);
                ++enters;
            }
    }
    EXPECT_GT(w.characterPosition(ch).x, 1.9f);
    EXPECT_FALSE(hitCollider(trig));
    // One enter for the whole passage, though several steps find the character inside.
    EXPECT_EQ(enters, 1);
}

}  // namespace
}  // namespace qf
