#include "platform/physics/physics_system.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/world.hpp"

#include <gtest/gtest.h>

#include "../../alloc/heap_counter.hpp"
#include "physics_fixture.hpp"

namespace qf {
namespace {

TEST(StepAllocationTest, SteadySteppingDoesNotAllocate) {
    PhysicsWorld w;
    ColliderDef ground;
    ground.shape = BoxShape{{20, 0.5f, 20}};
    ground.position = {0, -0.5f, 0};
    w.addCollider(ground);
    ColliderDef trig;
    trig.shape = BoxShape{{20, 0.5f, 20}};
    trig.position = {0, 2, 0};
    trig.trigger = true;
    w.addCollider(trig);
    std::vector<BodyId> bodies;
    for (int i = 0; i < 40; ++i) {
        BodyDef bd;
        bd.position = {float(i % 8) * 1.5f - 6, 1.0f + float(i / 8) * 1.2f, 0};
        BodyId b = w.addBody(bd);
        ColliderDef c;
        c.shape = BoxShape{{0.5f, 0.5f, 0.5f}};
        c.body = b;
        w.addCollider(c);
        bodies.push_back(b);
    }
    // Warm up: contacts appear, pools and lists reach their working size.
    for (int i = 0; i < 120; ++i) w.step(0.02f);
    const heap::Count count;
    for (int i = 0; i < 60; ++i) {
        w.addVelocityChange(bodies[i % bodies.size()], {0, 0.5f, 0});
        w.step(0.02f);
    }
    EXPECT_EQ(count.made(), 0);
}

// Reserved records take bodies and their colliders without allocating, and hand out the same
// slots, in the same order, as a world that grows as they come.
TEST(StepAllocationTest, ReservedRecordsTakeNewBodiesWithoutAllocating) {
    auto addBall = [](PhysicsWorld& w, int i) {
        BodyDef bd;
        bd.position = {float(i), 1, 0};
        const BodyId b = w.addBody(bd);
        ColliderDef c;
        c.shape = SphereShape{0.3f};
        c.body = b;
        return std::pair{b, w.addCollider(c)};
    };
    PhysicsWorld grown, reserved;
    for (PhysicsWorld* w : {&grown, &reserved}) {
        ColliderDef ground;
        ground.shape = BoxShape{{20, 0.5f, 20}};
        w->addCollider(ground);
        w->removeBody(addBall(*w, 0).first);  // a freed slot, handed out first
    }
    // The grown world first: the library's blocks come from one pool for the process, and
    // its growth must not take what the reserve set aside.
    std::vector<std::pair<BodyId, ColliderId>> expected;
    for (int i = 0; i < 10; ++i) expected.push_back(addBall(grown, i));
    reserved.reserve(10, 10, 1);
    for (int i = 0; i < 10; ++i) {
        const heap::Count count;
        const auto got = addBall(reserved, i);
        EXPECT_EQ(count.made(), 0) << "ball " << i;
        EXPECT_EQ(got.first.slot, expected[i].first.slot);
        EXPECT_EQ(got.first.generation, expected[i].first.generation);
        EXPECT_EQ(got.second.slot, expected[i].second.slot);
        EXPECT_EQ(got.second.generation, expected[i].second.generation);
    }
}

// Counts what reaches it without keeping anything, so that it allocates nothing itself.
class Counter : public Component, public CharacterHitHandler {
public:
    static void describe(Fields<Counter>&) {}
    // One tally for all three callbacks, read at the end as proof that events were really
    // delivered.
    int heard = 0;
    void triggerEntered(const Contact&) override { ++heard; }
    void collisionEntered(const Contact&) override { ++heard; }
    void characterHit(const CharacterMoverHit&) override { ++heard; }
};

TEST(StepAllocationTest, SteadyFramesWithSceneComponentsDoNotAllocate) {
    physicstest::PhysicsScene scene;
    registerType<Counter>("Counter");
    World& w = scene.world;
    PhysicsSystem& physics = scene.physics;

    SceneObject& ground = w.createObject("Ground");
    ground.setPosition({0, -0.5f, 0});
    w.addComponent<BoxCollider>(ground).size = {40, 1, 40};
    SceneObject& gate = w.createObject("Gate");
    gate.setPosition({0, 1, 0});
    auto& gateBox = w.addComponent<BoxCollider>(gate);
    gateBox.size = {30, 0.5f, 30};
    gateBox.isTrigger = true;
    w.addComponent<Counter>(gate);
    std::vector<RigidBody*> balls;
    for (int i = 0; i < 20; ++i) {
        SceneObject& ball = w.createObject("Ball");
        ball.setPosition({float(i % 5) * 2 - 4, 2.0f + float(i / 5), float(i / 5) * 2});
        balls.push_back(&w.addComponent<RigidBody>(ball));
        w.addComponent<SphereCollider>(ball);
        w.addComponent<Counter>(ball);
    }
    // A kinematic carrier moved by game code, with a dynamic passenger below it.
    SceneObject& carrier = w.createObject("Carrier");
    carrier.setPosition({10, 3, 0});
    w.addComponent<RigidBody>(carrier).kinematic = true;
    SceneObject& passenger = w.createObject("Passenger", &carrier);
    passenger.setLocalPosition({0, -1, 0});
    w.addComponent<RigidBody>(passenger);
    w.addComponent<BoxCollider>(passenger);
    // A static collider that wanders, and a character walking into it.
    SceneObject& post = w.createObject("Post");
    w.addComponent<BoxCollider>(post).size = {1, 3, 1};
    SceneObject& walker = w.createObject("Walker");
    walker.setPosition({-12, 0.1f, 0});
    CharacterMover& mover = w.addComponent<CharacterMover>(walker);
    mover.center = {0, 1, 0};
    w.addComponent<Counter>(walker);

    int frame = 0;
    auto runFrames = [&](int n) {
        for (int i = 0; i < n; ++i, ++frame) {
            const float phase = float(frame % 120) / 120.0f;
            carrier.setPosition({10 + 4 * phase, 3, 0});
            post.setPosition({-10, 1.5f, phase});
            mover.move({phase < 0.5f ? 0.1f : -0.1f, -0.05f, 0});
            balls[std::size_t(frame) % balls.size()]->addVelocityChange({0, 3, 0});
            physics.raycast({0, 10, 0}, {0, -1, 0}, 20);
            w.runFrame(1.0f / 60);
        }
    };
    // Long enough for the physics library's pool to hold a block for every pair the balls make.
    runFrames(600);
    const heap::Count count;
    runFrames(240);
    EXPECT_EQ(count.made(), 0);
    EXPECT_GT(gate.component<Counter>()->heard, 20);
    EXPECT_GT(walker.component<Counter>()->heard, 0);
}

}  // namespace
}  // namespace qf
