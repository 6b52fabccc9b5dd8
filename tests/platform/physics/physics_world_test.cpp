/*
 * Drives a PhysicsWorld directly, without scenes or components, and checks what it reports. A
 * typical test adds bodies and colliders, sets velocities or move targets, calls step with a fixed
 * time step and then reads poses, velocities and events. Events are read after each step and
 * summed by the test, while ray casts and overlaps may be asked between steps. The expected
 * numbers follow from the geometry set up in each test, so moving a box or changing a radius means
 * working them out again.
 */
#include "platform/physics/physics_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace qf {
namespace {

// Fifty steps make one simulated second, which the step counts and tolerances below rely on.
constexpr float kDt = 0.02f;

ColliderDef staticBox(Vec3 pos, Vec3 half, int layer = 0, uint64_t user = 0) {
    ColliderDef d;
    d.shape = BoxShape{half};
    d.position = pos;
    d.layer = layer;
    d.userData = user;
    return d;
}

// No position is given, so the sphere sits where its body is, unless the caller sets localPos
// afterwards.
ColliderDef sphereOn(BodyId body, float radius, int layer = 0, uint64_t user = 0) {
    ColliderDef d;
    d.shape = SphereShape{radius};
    d.body = body;
    d.layer = layer;
    d.userData = user;
    return d;
}

// A touching pair is reported twice, once with each collider as self. Filtering on self therefore
// counts a pair once.
int countEvents(const PhysicsWorld& w, ContactEvent::Kind kind, ColliderId self) {
    int n = 0;
    for (const ContactEvent& e : w.events())
        if (e.kind == kind && e.self == self) ++n;
    return n;
}

// One second of fall from 100 m should end near 100 - 4.905 = 95.095. The height tolerance, about
// 0.196, is twice the expected integration error.
TEST(PhysicsWorldTest, FreeFallFollowsAnalyticHeight) {
    PhysicsWorld w;
    BodyDef bd;
    bd.position = {0, 100, 0};
    bd.angularDrag = 0;
    BodyId b = w.addBody(bd);
    w.addCollider(sphereOn(b, 0.5f));
    for (int i = 0; i < 50; ++i) w.step(kDt);
    float t = 50 * kDt;
    float expected = 100 - 0.5f * 9.81f * t * t;
    // Step-wise integration is off by at most g * t * dt / 2 from the closed form.
    EXPECT_NEAR(w.position(b).y, expected, 9.81f * t * kDt);
    // Under constant acceleration the per-step velocity gains add up to g * t whatever the step
    // size, so this tolerance can be far tighter than the one on height.
    EXPECT_NEAR(w.velocity(b).y, -9.81f * t, 1e-3f);
    EXPECT_NEAR(w.position(b).x, 0, 1e-6f);
}

// Gravity is changed after both bodies exist, so the new value has to reach bodies already in the
// world. Ten steps at 2 m/s² give 10 * 0.02 * 2 = 0.4 m/s along -z.
TEST(PhysicsWorldTest, GravityAndUseGravityAreHonoured) {
    PhysicsWorld w;
    BodyDef bd;
    BodyId falls = w.addBody(bd);
    bd.useGravity = false;
    bd.position = {5, 0, 0};
    BodyId floats = w.addBody(bd);
    w.setGravity({0, 0, -2});
    for (int i = 0; i < 10; ++i) w.step(kDt);
    EXPECT_NEAR(w.velocity(falls).z, -0.4f, 1e-4f);
    EXPECT_NEAR(w.velocity(floats).z, 0, 1e-6f);
}

// A kinematic sphere walked through a static trigger box on the x axis, one position per step.
struct TriggerFixture : ::testing::Test {
    std::unique_ptr<PhysicsWorld> world;
    ColliderId trigger, mover;
    BodyId body;
    // Events of both sides from all walks, in step order. It is not cleared by build or walk.
    std::vector<ContactEvent> seen;

    // Must run before walk, as it creates the world. The trigger spans -1 to 1 and the mover's
    // radius is 0.25, so they overlap while the mover's x is within 1.25 of zero; the start at -5
    // is well outside. The user values 111 and 222 tell the two sides apart in events.
    PhysicsWorld& build(PhysicsSettings s = {}, int moverLayer = 0) {
        world = std::make_unique<PhysicsWorld>(s);
        ColliderDef t = staticBox({0, 0, 0}, {1, 1, 1}, 1, 111);
        t.trigger = true;
        trigger = world->addCollider(t);
        BodyDef bd;
        bd.kinematic = true;
        bd.position = {-5, 0, 0};
        body = world->addBody(bd);
        mover = world->addCollider(sphereOn(body, 0.25f, moverLayer, 222));
        return *world;
    }
    // Moves to each x in turn, one step each; returns the trigger enters the trigger saw.
    int walk(std::initializer_list<float> xs) {
        int n = 0;
        for (float x : xs) {
            // The target has to be set before the step, since the step is what carries the
            // kinematic body there.
            world->movePosition(body, {x, 0, 0});
            world->step(kDt);
            n += countEvents(*world, ContactEvent::Kind::TriggerEnter, trigger);
            seen.insert(seen.end(), world->events().begin(), world->events().end());
        }
        return n;
    }
};

// The first walk enters at -0.5 and stays inside; the second leaves to 5 and enters again at 0.
// Two enters seen from two sides make the four events checked below, which also shows that leaving
// adds no event of its own.
TEST_F(TriggerFixture, EnterIsReportedOncePerVisitOnBothSides) {
    build();
    EXPECT_EQ(walk({-3, -0.5f, 0, 0.3f, 0, 0.5f}), 1) << "staying inside reports nothing new";
    EXPECT_EQ(walk({5, 5, 0, 0}), 1) << "leaving and coming back is a new enter";

    ASSERT_EQ(seen.size(), 4u);
    for (const ContactEvent& e : seen) {
        EXPECT_EQ(e.kind, ContactEvent::Kind::TriggerEnter);
        bool fromTrigger = e.self == trigger;
        EXPECT_EQ(e.other, fromTrigger ? mover : trigger);
        EXPECT_EQ(e.selfUser, fromTrigger ? 111u : 222u);
        EXPECT_EQ(e.otherUser, fromTrigger ? 222u : 111u);
    }
}

TEST_F(TriggerFixture, DisabledTriggerIsSilentAndReenablingInsideEntersAgain) {
    PhysicsWorld& w = build();
    // Establishes the pair before the trigger is disabled. The next walk ends at 0, so the mover
    // is already inside when the trigger comes back, and the new enter cannot come from crossing
    // the edge.
    walk({0, 0, 0});
    w.setColliderEnabled(trigger, false);
    EXPECT_EQ(walk({5, 0, 0, 5, 0}), 0);
    w.setColliderEnabled(trigger, true);
    EXPECT_EQ(walk({0, 0}), 1) << "pair state was dropped when disabled";
}

TEST_F(TriggerFixture, ExcludedLayerPairNeverEnters) {
    PhysicsSettings s;
    // Layer 1 is the trigger's, set in build, and 3 is the mover's.
    s.layerCollisionMasks[1] &= ~(1u << 3);  // one side's mask forbidding it is enough
    build(s, 3);
    EXPECT_EQ(walk({-1, 0, 0, 0, 5, 0, 0}), 0);
}

TEST_F(TriggerFixture, StaticColliderInsideTriggerNeverEnters) {
    PhysicsWorld& w = build();
    ColliderId inside = w.addCollider(staticBox({0, 0.5f, 0}, {0.2f, 0.2f, 0.2f}));
    // Moved around inside the trigger it stays static: still nothing.
    for (int i = 0; i < 5; ++i) {
        // The box slides from z 0 to 0.4 with half size 0.2, so it stays wholly within the
        // trigger.
        w.setColliderPose(inside, {0, 0, 0.1f * i}, {});
        w.step(kDt);
        EXPECT_EQ(countEvents(w, ContactEvent::Kind::TriggerEnter, inside), 0);
    }
}

TEST_F(TriggerFixture, RemovingTheMoverBetweenStepsIsSafeAndForgotten) {
    PhysicsWorld& w = build();
    walk({0, 0, 0});
    w.removeBody(body);  // its collider stays behind, now static, inside the trigger
    EXPECT_FALSE(w.isLive(body));
    EXPECT_TRUE(w.isLive(mover));
    w.step(kDt);
    EXPECT_EQ(countEvents(w, ContactEvent::Kind::TriggerEnter, trigger), 0);
    w.removeCollider(mover);
    EXPECT_FALSE(w.isLive(mover));
    w.step(kDt);

    BodyDef bd;
    bd.kinematic = true;
    // The new body starts at the default position, the origin, and so inside the trigger. With the
    // old pair forgotten, the next step must report one fresh enter.
    body = w.addBody(bd);
    ColliderId again = w.addCollider(sphereOn(body, 0.25f));
    EXPECT_NE(again, mover) << "a reused slot gets a new generation";
    w.step(kDt);
    EXPECT_EQ(countEvents(w, ContactEvent::Kind::TriggerEnter, trigger), 1);
}

// The ball's underside starts 1.5 m above the ground's top face at y 0, so it lands after about
// 0.55 s at roughly 5.4 m/s. The 150 steps cover 3 s, leaving time to settle at its radius, 0.5,
// and to show that resting contact sends no second enter.
TEST(PhysicsWorldTest, SphereLandingOnGroundEntersCollisionOnce) {
    PhysicsWorld w;
    ColliderId ground = w.addCollider(staticBox({0, -0.5f, 0}, {10, 0.5f, 10}, 0, 7));
    BodyDef bd;
    bd.position = {0, 2, 0};
    BodyId b = w.addBody(bd);
    ColliderId ball = w.addCollider(sphereOn(b, 0.5f, 0, 8));
    int enters = 0;
    for (int i = 0; i < 150; ++i) {
        w.step(kDt);
        for (const ContactEvent& e : w.events()) {
            ASSERT_EQ(e.kind, ContactEvent::Kind::CollisionEnter);
            // Skips the ground's view of the same contact. The checks below hold for the ball as
            // self: the normal points towards self, and the falling ball gives a negative relative
            // y velocity.
            if (e.self != ball) continue;
            ++enters;
            EXPECT_EQ(e.other, ground);
            EXPECT_EQ(e.otherUser, 7u);
            EXPECT_GT(e.normal.y, 0.9f) << "normal pushes the ball out of the ground";
            EXPECT_LT(e.relativeVelocity.y, -3.0f) << "impact speed from a 1.5 m drop";
            EXPECT_NEAR(e.point.y, 0, 0.05f);
        }
    }
    EXPECT_EQ(enters, 1);
    EXPECT_NEAR(w.position(b).y, 0.5f, 0.05f);
}

// The sphere starts at the centre of the box, so they overlap in every step; the absence of events
// comes from the kinds of the two objects, not from distance.
TEST(PhysicsWorldTest, KinematicAgainstStaticMakesNoCollision) {
    PhysicsWorld w;
    w.addCollider(staticBox({0, 0, 0}, {1, 1, 1}));
    BodyDef bd;
    bd.kinematic = true;
    BodyId b = w.addBody(bd);
    w.addCollider(sphereOn(b, 0.5f));
    for (int i = 0; i < 3; ++i) {
        w.step(kDt);
        EXPECT_TRUE(w.events().empty());
    }
}

TEST(PhysicsWorldTest, VelocityChangeIgnoresMass) {
    for (float mass : {0.05f, 1.0f, 500.0f}) {
        PhysicsWorld w;
        BodyDef bd;
        bd.mass = mass;
        bd.useGravity = false;
        BodyId b = w.addBody(bd);
        w.addCollider(sphereOn(b, 0.5f));
        // Two changes before one step must add up, to (1, 3, 0). The position check expects 3 *
        // 0.02 = 0.06, so the new velocity already moves the body in the same step.
        w.addVelocityChange(b, {0, 3, 0});
        w.addVelocityChange(b, {1, 0, 0});
        w.step(kDt);
        EXPECT_NEAR(w.velocity(b).x, 1, 1e-5f) << "mass " << mass;
        EXPECT_NEAR(w.velocity(b).y, 3, 1e-5f) << "mass " << mass;
        EXPECT_NEAR(w.position(b).y, 3 * kDt, 1e-5f) << "mass " << mass;
    }
}

TEST(PhysicsWorldTest, DragAndFreezeShapeTheMotion) {
    PhysicsWorld w;
    BodyDef bd;
    bd.useGravity = false;
    bd.linearDrag = 1;
    bd.freezePos = {false, true, false};
    BodyId b = w.addBody(bd);
    w.addCollider(sphereOn(b, 0.5f));
    w.setVelocity(b, {2, 5, 0});
    w.step(kDt);
    // Pins the form of the drag: 2 / 1.02 is 1.96078, while 2 * (1 - 0.02) gives 1.96 and
    // exponential decay 1.96040, both outside the tolerance.
    EXPECT_NEAR(w.velocity(b).x, 2 / (1 + kDt), 1e-4f);
    // Unfrozen, the y velocity of 5 would have moved the body about 0.1 in this step.
    EXPECT_NEAR(w.position(b).y, 0, 1e-6f) << "frozen axis";
}

TEST(PhysicsWorldTest, KinematicMovePositionArrivesAndPushes) {
    PhysicsWorld w;
    w.setGravity({0, 0, 0});
    BodyDef kd;
    kd.kinematic = true;
    BodyId pusher = w.addBody(kd);
    ColliderDef box;
    box.shape = BoxShape{{0.5f, 0.5f, 0.5f}};
    box.body = pusher;
    w.addCollider(box);
    BodyDef dd;
    dd.position = {1.2f, 0, 0};
    BodyId ball = w.addBody(dd);
    w.addCollider(sphereOn(ball, 0.5f));

    // The pusher ends at x 0.5 with its front face at 1.0. The ball's near side starts at 0.7, so
    // its centre has to be driven to about 1.5; the check below asks for 1.4.
    for (int i = 1; i <= 10; ++i) {
        w.movePosition(pusher, {0.05f * i, 0, 0});
        w.step(kDt);
        EXPECT_NEAR(w.position(pusher).x, 0.05f * i, 1e-5f);
    }
    EXPECT_GT(w.position(ball).x, 1.2f + 0.2f) << "the kinematic move pushed the ball";
    EXPECT_GT(w.velocity(ball).x, 0);

    // A dynamic body is simply placed at the move target for the next step.
    w.movePosition(ball, {10, 0, 0});
    w.step(kDt);
    // The wide tolerance leaves room for drift from any velocity the push left: 2.5 m/s, the
    // pusher's pace, covers 0.05 in a step.
    EXPECT_NEAR(w.position(ball).x, 10, 0.2f);
}

// Runs the same moves for a dynamic and a kinematic body, which must end at the same place.
TEST(PhysicsWorldTest, MovesByInOneStepAddUpOnATargetOrThePose) {
    for (const bool kinematic : {false, true}) {
        PhysicsWorld w;
        w.setGravity({0, 0, 0});
        BodyDef d;
        d.kinematic = kinematic;
        BodyId b = w.addBody(d);
        w.addCollider(sphereOn(b, 0.5f));
        // A walk forward and a lift in the same step: both count.
        w.moveBy(b, {0, 0, 0.1f});
        w.moveBy(b, {0, 0.05f, 0});
        w.step(kDt);
        EXPECT_NEAR(w.position(b).z, 0.1f, 1e-5f) << kinematic;
        EXPECT_NEAR(w.position(b).y, 0.05f, 1e-5f) << kinematic;
        // A relative move after an absolute target adds to the target.
        w.movePosition(b, {3, 0, 0});
        // The absolute target replaces the earlier pose, so y must end at 1 and not at 1.05, which
        // it would be if the first lift were still counted.
        w.moveBy(b, {0, 1, 0});
        w.step(kDt);
        EXPECT_NEAR(w.position(b).x, 3, 1e-4f) << kinematic;
        EXPECT_NEAR(w.position(b).y, 1, 1e-4f) << kinematic;
    }
}

TEST(PhysicsWorldTest, QueriesHonourMasksAndTriggers) {
    PhysicsWorld w;
    // Along +x from the origin the faces come at 0.8 for the trigger, 2.5 for near and 7.5 for
    // far; the body's sphere lies off that line, on +z. Layers 2 and 4 each hold two colliders, so
    // a mask alone does not single one out.
    ColliderId near = w.addCollider(staticBox({3, 0, 0}, {0.5f, 0.5f, 0.5f}, 2, 20));
    ColliderId far = w.addCollider(staticBox({8, 0, 0}, {0.5f, 0.5f, 0.5f}, 4, 40));
    ColliderDef t = staticBox({1, 0, 0}, {0.2f, 0.5f, 0.5f}, 2, 10);
    t.trigger = true;
    ColliderId trig = w.addCollider(t);
    BodyDef bd;
    bd.useGravity = false;
    bd.position = {0, 0, 5};
    BodyId b = w.addBody(bd);
    ColliderId onBody = w.addCollider(sphereOn(b, 0.5f, 4, 50));

    struct Case {
        const char* why;
        uint32_t mask;
        bool triggers;
        ColliderId expect;
        float distance;
    };
    const Case cases[] = {
        {"nearest solid", kAllLayers, false, near, 2.5f},
        {"trigger only when asked", kAllLayers, true, trig, 0.8f},
        {"masked-out layer is passed through", 1u << 4, false, far, 7.5f},
        {"mask selects trigger's layer", 1u << 2, true, trig, 0.8f},
    };
    for (const Case& c : cases) {
        // The direction has length 2 on purpose: distances must still come back in world units,
        // not as multiples of the direction.
        auto hit = w.rayCast({0, 0, 0}, {2, 0, 0}, 100, c.mask, c.triggers);
        ASSERT_TRUE(hit) << c.why;
        EXPECT_EQ(hit->collider, c.expect) << c.why;
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.why;
        EXPECT_NEAR(hit->normal.x, -1, 1e-3f) << c.why;
        EXPECT_EQ(hit->user, w.colliderUser(c.expect)) << c.why;
    }
    // The trigger at 0.8 is within reach, so this also shows that the default arguments leave
    // triggers out.
    EXPECT_FALSE(w.rayCast({0, 0, 0}, {1, 0, 0}, 2.0f)) << "too short";
    EXPECT_FALSE(w.rayCast({0, 0, 0}, {1, 0, 0}, 100, 1u << 7, true)) << "no layer matches";
    auto bodyHit = w.rayCast({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(bodyHit);
    EXPECT_EQ(bodyHit->collider, onBody);

    // Sphere overlap: triggers never count.
    std::vector<ColliderId> ids;
    EXPECT_FALSE(w.overlapSphere({1, 0, 0}, 0.3f, kAllLayers)) << "only the trigger is there";
    EXPECT_TRUE(w.overlapSphere({2.4f, 0, 0}, 0.3f, kAllLayers));
    EXPECT_FALSE(w.overlapSphere({2.4f, 0, 0}, 0.3f, ~(1u << 2)));
    // The nearest point of near, (2.5, 0, 0.5), is about 2.24 away. The body's sphere has its
    // centre about 2.92 away, inside the summed radii of 3. The trigger overlaps too but is not
    // counted.
    EXPECT_EQ(w.overlapSphere({1.5f, 0, 2.5f}, 2.5f, kAllLayers, ids), 2u);
    EXPECT_NE(std::find(ids.begin(), ids.end(), near), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), onBody), ids.end());
    // Reuses the filled vector: the result is read from index 0, so hits of the previous call must
    // not be left in front.
    EXPECT_EQ(w.overlapSphere({1.5f, 0, 2.5f}, 2.5f, 1u << 4, ids), 1u);
    EXPECT_EQ(ids[0], onBody);

    w.setColliderEnabled(near, false);
    EXPECT_FALSE(w.overlapSphere({2.4f, 0, 0}, 0.3f, kAllLayers)) << "disabled colliders leave the world";
    EXPECT_EQ(w.rayCast({0, 0, 0}, {1, 0, 0}, 100)->collider, far);

    // A layer stays searched while any collider is left on it, and again once one comes back.
    w.removeCollider(far);
    EXPECT_EQ(w.rayCast({0, 0, 0}, {0, 0, 1}, 100, 1u << 4)->collider, onBody) << "the body's sphere is left";
    w.removeCollider(onBody);
    EXPECT_FALSE(w.rayCast({0, 0, 0}, {0, 0, 1}, 100, 1u << 4));
    EXPECT_FALSE(w.overlapSphere({0, 0, 5}, 1, 1u << 4));
    ColliderId back = w.addCollider(staticBox({0, 0, 6}, {0.5f, 0.5f, 0.5f}, 4, 60));
    EXPECT_EQ(w.rayCast({0, 0, 0}, {0, 0, 1}, 100, 1u << 4)->collider, back);
    EXPECT_TRUE(w.overlapSphere({0, 0, 6}, 0.3f, 1u << 4));
}

// A placed body's broadphase box is brought up to date only when the step or a query needs it.
TEST(PhysicsWorldTest, QueriesAndNewCollidersSeeABodyWhereItWasJustPlaced) {
    PhysicsWorld w;
    BodyDef bd;
    bd.useGravity = false;
    const BodyId b = w.addBody(bd);
    const ColliderId ball = w.addCollider(sphereOn(b, 0.5f, 3, 30));
    w.step(kDt);
    // No step follows before the queries, so they have to find the new place themselves.
    w.setPosition(b, {20, 0, 0});
    EXPECT_FALSE(w.overlapSphere({0, 0, 0}, 0.3f, kAllLayers)) << "gone from where it was";
    ASSERT_TRUE(w.rayCast({20, 5, 0}, {0, -1, 0}, 10));
    EXPECT_EQ(w.rayCast({20, 5, 0}, {0, -1, 0}, 10)->collider, ball);
    w.setPosition(b, {40, 0, 0});
    EXPECT_TRUE(w.overlapSphere({40, 0, 0}, 0.3f, kAllLayers));
    // A trigger made where the body now is, before any step, is entered in the next one.
    w.setPosition(b, {60, 0, 0});
    ColliderDef t = staticBox({60, 0, 0}, {1, 1, 1}, 0, 40);
    t.trigger = true;
    const ColliderId trigger = w.addCollider(t);
    w.step(kDt);
    EXPECT_EQ(countEvents(w, ContactEvent::Kind::TriggerEnter, trigger), 1);
    // Overlapping a trigger must not push the body away.
    EXPECT_NEAR(w.position(b).x, 60, 1e-4f);
}

TEST(PhysicsWorldTest, ChildCollidersKeepTheirOwnLayer) {
    PhysicsWorld w;
    w.setGravity({0, 0, 0});
    BodyDef bd;
    BodyId b = w.addBody(bd);
    // Both spheres hang on one body, 2 to either side of it, with different layers. Masks must be
    // matched per collider, and a hit must name the child that was struck.
    ColliderDef left = sphereOn(b, 0.5f, 1, 1);
    left.localPos = {-2, 0, 0};
    ColliderDef right = sphereOn(b, 0.5f, 2, 2);
    right.localPos = {2, 0, 0};
    ColliderId l = w.addCollider(left);
    ColliderId r = w.addCollider(right);
    auto hit = w.rayCast({2, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, r);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_FALSE(w.rayCast({2, 5, 0}, {0, -1, 0}, 10, 1u << 1)) << "the ray is over the layer-2 child";
    EXPECT_EQ(w.rayCast({-2, 5, 0}, {0, -1, 0}, 10, 1u << 1)->collider, l);
}

// At 100 m/s the sphere covers 2 m a step. Its stops near x 4 and 6 both miss the trigger, which
// is 0.1 thick at x 5, so checking end positions alone would not report it. The wall at 12 must
// hold in the same way.
TEST(PhysicsWorldTest, FastProjectileIsCaughtByThinTriggerAndStoppedByThinWall) {
    PhysicsWorld w;
    w.setGravity({0, 0, 0});
    ColliderDef t = staticBox({5, 0, 0}, {0.05f, 2, 2});
    t.trigger = true;
    w.addCollider(t);
    w.addCollider(staticBox({12, 0, 0}, {0.05f, 2, 2}));
    BodyDef bd;
    BodyId b = w.addBody(bd);
    ColliderId shot = w.addCollider(sphereOn(b, 0.1f));
    w.setVelocity(b, {100, 0, 0});
    int triggerEnters = 0;
    for (int i = 0; i < 30; ++i) {
        w.step(kDt);
        triggerEnters += countEvents(w, ContactEvent::Kind::TriggerEnter, shot);
        // Checked after each step, since a body that tunnels and is later brought back would pass
        // a check made at the end.
        ASSERT_LT(w.position(b).x, 12.0f) << "passed through the wall at step " << i;
    }
    EXPECT_EQ(triggerEnters, 1);
}

TEST(PhysicsWorldTest, BadDefinitionsAreRefusedWithTheField) {
    PhysicsWorld w;
    struct Case {
        ColliderDef def;
        const char* field;
    };
    // Each definition breaks one field, so the message must name that field and not merely report
    // a failure.
    ColliderDef badLayer;
    // Masks have 32 bits, so the last valid layer is 31.
    badLayer.layer = 32;
    ColliderDef badRadius;
    badRadius.shape = SphereShape{-1};
    // The shape is left at its default, a box, which is why the message is expected to say so.
    ColliderDef zeroScale;
    zeroScale.scale = {0, 1, 1};
    ColliderDef deadBody;
    // This world has no bodies, so the id refers to nothing.
    deadBody.body = BodyId{3, 1};
    const Case cases[] = {{badLayer, "layer"}, {badRadius, "radius"}, {zeroScale, "box"}, {deadBody, "body"}};
    for (const Case& c : cases) {
        try {
            w.addCollider(c.def);
            // Reached when nothing is thrown; the loop goes on so that the other cases are still
            // tried.
            ADD_FAILURE() << "accepted a bad " << c.field;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
    }
    BodyDef massless;
    massless.mass = 0;
    EXPECT_THROW(w.addBody(massless), std::invalid_argument);
}

TEST(PhysicsWorldTest, TwoBoneRagdollCollapsesFromItsPose) {
    PhysicsWorld w;
    w.addCollider(staticBox({0, -0.5f, 0}, {20, 0.5f, 20}));
    // Upper bone stands upright; lower bone leans out at the knee, so the pose is unstable.
    BodyDef upper;
    // A capsule 1.6 long centred at y 3 ends at 2.2, which is where the knee is put.
    upper.position = {0, 3, 0};
    BodyDef lower;
    lower.position = {0.35f, 1.65f, 0};
    lower.rotation = Quat::fromEuler(0, 0, 30);
    BodyId a = w.addBody(upper);
    BodyId b = w.addBody(lower);
    for (BodyId id : {a, b}) {
        ColliderDef c;
        c.shape = CapsuleShape{0.2f, 1.6f};
        c.body = id;
        w.addCollider(c);
    }
    Vec3 knee{0, 2.2f, 0};
    // The quarter turn about z takes the joint frame's x axis to the vertical, along the upper
    // bone.
    w.addConeTwistJoint(a, b, knee, Quat::fromEuler(0, 0, 90), 60, 20);
    Vec3 startA = w.position(a), startB = w.position(b);
    // Carries the knee point along with one body. The two results agree at the start, so any later
    // distance between them is how far the joint has been pulled apart.
    auto kneeFrom = [&](BodyId id, Vec3 start) {
        // The knee stays at a fixed offset in each body's frame.
        Vec3 local = inverse(id == a ? Quat{} : lower.rotation) * (knee - start);
        return w.position(id) + w.rotation(id) * local;
    };
    float maxGap = 0;
    for (int i = 0; i < 150; ++i) {
        w.step(kDt);
        // Keeps the worst gap over the whole fall, so a joint that opens on impact and closes
        // again still fails.
        maxGap = std::max(maxGap, length(kneeFrom(a, startA) - kneeFrom(b, startB)));
    }
    EXPECT_LT(w.position(a).y, startA.y - 1.0f) << "the upper bone fell";
    EXPECT_LT(maxGap, 0.1f) << "the joint held the bones together";
    // A capsule of radius 0.2 lying flat has its centre near y 0.2, so 0.1 allows some sinking but
    // not falling through.
    EXPECT_GT(w.position(a).y, 0.1f) << "it lies on the ground, not through it";
}

}  // namespace
}  // namespace qf
