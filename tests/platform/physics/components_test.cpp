/*
 * Loads small JSON scenes into a world with physics, runs frames, and checks what comes back:
 * positions, contact messages, query results, character moves, joints and load errors. scene()
 * joins object texts into one scene; after load() and run(n), tests reach objects by path with
 * at() and components with get(). Recorder components keep the contacts that reach them, which
 * lets a test count deliveries on each side of a pair. Tests that try several setups in fresh
 * worlds make a PhysicsScene per pass, and the last test builds World and PhysicsSystem by hand
 * because the order of their creation is what it checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "physics_fixture.hpp"
#include "platform/kits/log.hpp"

namespace qf::physicstest {
namespace {

// The box is 1 high and centred at y = -0.5, so its top is at y = 0 and a resting ball of radius
// 0.5 has its centre at y = 0.5. It has no RigidBody, which makes it static.
constexpr const char* kGround = R"({"name": "Ground", "position": [0, -0.5, 0], "components": [
    {"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}, {"type": "Recorder"}]})";

// The sphere's lowest point starts 2.5 m above the ground. That fall takes about 0.7 s, or 43
// frames of 1/60 s, so 120 frames leave time to settle.
constexpr const char* kBall = R"({"name": "Ball", "position": [0, 3, 0], "components": [
    {"type": "RigidBody"}, {"type": "SphereCollider", "fields": {"radius": 0.5}}, {"type": "Recorder"}]})";

// Each text must be one complete JSON object, since they are joined by bare commas; an empty list
// gives an empty array. The characters are copied into the result, so temporaries passed in only
// have to outlive the call.
std::string scene(std::initializer_list<std::string_view> objects) {
    std::string s = R"({"name": "Test", "objects": [)";
    bool first = true;
    for (std::string_view o : objects) {
        if (!first) s += ",";
        s += o;
        first = false;
    }
    return s + "]}";
}

// ---- bodies and collisions ----

TEST_F(PhysicsSceneTest, FallingSphereLandsOnStaticBoxAndBothSidesHearItOnce) {
    load(scene({kGround, kBall}));
    run(120);

    SceneObject& ball = at("/Ball");
    EXPECT_NEAR(ball.position().y, 0.5f, 0.05f);
    EXPECT_NEAR(get<RigidBody>("/Ball").velocity().y, 0.0f, 0.05f);

    const Recorder& ballHeard = get<Recorder>("/Ball");
    // Asserted rather than expected, because heard[0] below must not be read from an empty list.
    ASSERT_EQ(ballHeard.collisions(), 1);
    EXPECT_EQ(ballHeard.triggers(), 0);
    const Contact& c = ballHeard.heard[0].contact;
    EXPECT_TRUE(c.otherCollider == static_cast<Live*>(&get<BoxCollider>("/Ground")));
    EXPECT_TRUE(c.otherObject == &at("/Ground"));
    // The ground has no RigidBody, so the ball's contact names a collider and an object but no
    // body.
    EXPECT_FALSE(c.otherBody.isLive());
    EXPECT_GT(c.normal.y, 0.9f);  // pushes the ball up, out of the ground
    // The speed of the approach, not of the ball after landing, which would be near 0.
    EXPECT_LT(c.relativeVelocity.y, -1.0f);

    const Recorder& groundHeard = get<Recorder>("/Ground");
    // The same contact seen from the other side: here the ball's body and collider are the other
    // ones.
    ASSERT_EQ(groundHeard.collisions(), 1);
    EXPECT_TRUE(groundHeard.heard[0].contact.otherBody == static_cast<Live*>(&get<RigidBody>("/Ball")));
    EXPECT_TRUE(groundHeard.heard[0].contact.otherCollider == static_cast<Live*>(&get<SphereCollider>("/Ball")));
}

// A level's colliders are built while it loads, so its first frame of play does not build them.
TEST_F(PhysicsSceneTest, SceneLoadBuildsItsCollidersBeforeTheFirstFrame) {
    world.setSceneBuilder([this](World&, int) { load(scene({kGround, kBall})); }, 1);
    world.loadScene(0);
    // Counted before any frame has run, as the frame count of 0 below confirms.
    EXPECT_EQ(physics.objectCount(), 2u) << "the ground and the ball";
    EXPECT_EQ(world.time().frameCount, 0u);
    run(120);
    EXPECT_NEAR(at("/Ball").position().y, 0.5f, 0.05f) << "and they play as ever";
}

TEST_F(PhysicsSceneTest, GameCodeMovesAndBodyFieldsReachTheSimulation) {
    load(scene({kGround, kBall}));
    // Long enough for the ball to land, so the teleport below starts from a resting body.
    run(60);
    RigidBody& body = get<RigidBody>("/Ball");
    SceneObject& ball = at("/Ball");

    // A teleport by the object's transform keeps the body there (and falling again).
    ball.setPosition({4, 3, 0});
    run(1);
    // One frame of fall from rest is only about 0.003 m, so a height above 2.9 shows that the body
    // took over the new place instead of pulling the object back to the ground.
    EXPECT_NEAR(ball.position().x, 4.0f, 1e-4f);
    EXPECT_GT(ball.position().y, 2.9f);

    // Fields written directly count as the setters do.
    body.useGravity = false;
    // Turning gravity off does not stop a moving body; without this the ball would keep the speed
    // it gained in the fall.
    body.setVelocity({0, 0, 0});
    run(30);
    EXPECT_NEAR(ball.position().y, body.position().y, 1e-5f);
    const float hovering = ball.position().y;
    run(30);
    EXPECT_NEAR(ball.position().y, hovering, 1e-4f);

    body.setKinematic(true);
    // Gravity is off, so if this change of velocity were kept the ball would rise by more than 1 m
    // in the ten frames that follow.
    body.addVelocityChange({0, 10, 0});  // ignored while kinematic
    run(10);
    EXPECT_NEAR(ball.position().y, hovering, 1e-4f);
    body.movePosition({4, 1, 0});
    // The move is carried out by the simulation, so it takes a frame before the object shows it.
    run(1);
    EXPECT_NEAR(ball.position().y, 1.0f, 1e-4f);
}

TEST_F(PhysicsSceneTest, DynamicChildIsCarriedByMovingKinematicParentAndStillFalls) {
    // Parent and child each have a body of their own. The parent's motion must be added to the
    // crate's position without disturbing its fall, although the simulation moves the crate by
    // itself.
    load(scene({R"({"name": "Platform", "components": [
        {"type": "RigidBody", "fields": {"isKinematic": true, "useGravity": false}}],
        "children": [{"name": "Crate", "position": [0, 5, 0], "components": [
            {"type": "RigidBody"}, {"type": "SphereCollider", "fields": {"radius": 0.2}}]}]})"}));
    SceneObject& platform = at("/Platform");
    SceneObject& crate = at("/Platform/Crate");

    // 60 frames carry the platform 3 m along x and 1.2 m along z.
    for (int i = 0; i < 60; ++i) {
        platform.translateWorld({0.05f, 0, 0.02f});
        run(1);
    }
    EXPECT_NEAR(crate.position().x, platform.position().x, 1e-3f);
    EXPECT_NEAR(crate.position().z, platform.position().z, 1e-3f);
    EXPECT_NEAR(crate.localPosition().x, 0.0f, 1e-3f);
    // One second of free fall relative to the parent: about 4.9 m.
    EXPECT_NEAR(crate.localPosition().y, 5.0f - 4.9f, 0.2f);
    // The vertical speed is that of a free fall of one second, about -9.8, so being carried has
    // not slowed the crate.
    EXPECT_LT(get<RigidBody>("/Platform/Crate").velocity().y, -9.0f);
}

TEST_F(PhysicsSceneTest, CopyHasItsOwnWorkingBody) {
    load(scene({kGround, kBall}));
    SceneObject& original = at("/Ball");
    SceneObject& copy = world.copy(original, Vec3{5, 3, 0}, Quat::identity());
    run(120);

    EXPECT_NEAR(original.position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(copy.position().x, 5.0f, 1e-3f);
    EXPECT_NEAR(copy.position().y, 0.5f, 0.05f);
    // The balls are 5 m apart and never meet, so each one hears just its own landing.
    EXPECT_EQ(original.component<Recorder>()->collisions(), 1);
    EXPECT_EQ(copy.component<Recorder>()->collisions(), 1);

    RigidBody& copyBody = *copy.component<RigidBody>();
    EXPECT_NE(&copyBody, original.component<RigidBody>());
    EXPECT_TRUE(copyBody.inSimulation());
    copyBody.setVelocity({0, 5, 0});
    run(10);
    // Ten frames at 5 m/s upwards, less the pull of gravity, bring the copy from 0.5 to about 1.2,
    // while the original stays where it is.
    EXPECT_GT(copy.position().y, 1.0f);
    EXPECT_NEAR(original.position().y, 0.5f, 0.05f);

    // The original going away leaves the copy simulated.
    world.destroy(original);
    // The jump lasts about 1.02 s in total; 10 frames before and 60 now make 1.17 s, so the copy
    // has landed again.
    run(60);
    EXPECT_NEAR(copy.position().y, 0.5f, 0.05f);
}

// ---- triggers ----

// A body whose collider sits on a child falls into a trigger box and comes to rest inside it.
constexpr const char* kShelledBall = R"({"name": "Ball", "position": [0, 4, 0], "components": [
    {"type": "RigidBody"}, {"type": "Recorder"}],
    "children": [{"name": "Shell", "components": [
        {"type": "SphereCollider", "fields": {"radius": 0.5}}, {"type": "Recorder"}]}]})";

// The box spans y from -0.5 to 1.5, so a ball resting on the ground, with its centre at 0.5, lies
// inside it. The active flag is written into the JSON, which lets a scene start with the gate
// switched off.
std::string gate(bool active) {
    return std::string(R"({"name": "Gate", "active": )") + (active ? "true" : "false") +
           R"(, "position": [0, 0.5, 0], "components": [
        {"type": "BoxCollider", "fields": {"size": [4, 2, 4], "isTrigger": true}}, {"type": "Recorder"}]})";
}

TEST_F(PhysicsSceneTest, TriggerEnterReachesTriggerColliderAndBodyObjectsOnceAndNeverWhileInactive) {
    for (bool startActive : {true, false}) {
        SCOPED_TRACE(startActive ? "gate active from the start" : "gate inactive from the start");
        // A fresh world for each pass, so counts from the first one cannot leak into the second.
        PhysicsScene s;
        World& w = s.world;
        s.load(scene({kGround, kShelledBall, gate(startActive)}));
        auto frames = [&](int n) { s.run(n); };
        const Recorder& onGate = *w.find("/Gate")->component<Recorder>();
        const Recorder& onBall = *w.find("/Ball")->component<Recorder>();
        const Recorder& onShell = *w.find("/Ball/Shell")->component<Recorder>();
        // One enter must reach three objects: the trigger's own, the one that holds the other
        // collider, and the one that holds that collider's body. The box also overlaps the static
        // ground, and that pair must not add to the gate's count.
        auto expectTriggers = [&](int n) {
            EXPECT_EQ(onGate.triggers(), n);
            EXPECT_EQ(onBall.triggers(), n);
            EXPECT_EQ(onShell.triggers(), n);
        };

        frames(120);
        expectTriggers(startActive ? 1 : 0);
        SceneObject& gateObject = *w.find("/Gate");
        gateObject.setActive(false);
        frames(20);
        // Switching the gate off must not produce an enter of its own.
        expectTriggers(startActive ? 1 : 0);
        // Back on with the ball resting inside: a fresh enter.
        gateObject.setActive(true);
        frames(20);
        // The ball has not moved, so the extra enter comes from the activation alone: 1 becomes 2,
        // or 0 becomes 1 if the gate started inactive.
        expectTriggers(startActive ? 2 : 1);

        ASSERT_FALSE(onGate.heard.empty());
        const Contact& c = onGate.heard.back().contact;
        EXPECT_TRUE(c.otherCollider == static_cast<Live*>(w.find("/Ball/Shell")->component<SphereCollider>()));
        // The contact names the child that holds the collider, while otherBody below belongs to
        // its parent.
        EXPECT_TRUE(c.otherObject == w.find("/Ball/Shell"));
        EXPECT_TRUE(c.otherBody == static_cast<Live*>(w.find("/Ball")->component<RigidBody>()));
        // The ball landed long before the gate came back on, so the renewed enter is the last
        // thing it heard.
        EXPECT_TRUE(onBall.heard.back().contact.otherObject == w.find("/Gate"));
        // The trigger does not stop the ball: it rests on the ground.
        EXPECT_NEAR(w.find("/Ball")->position().y, 0.5f, 0.05f);
    }
}

// Counts the hits bound to it by contact bindings.
class Tally : public Component {
public:
    int total = 0;
    // Makes Add callable by name, which is how the bindings in the scene's JSON refer to it.
    static void describe(Fields<Tally>& f) { f.operation("Add", &Tally::Add); }
    void Add(int n) { total += n; }
};

TEST_F(PhysicsSceneTest, ContactBindingsInvokeTheirActionsForTheirLayersOnly) {
    // Must come before load(), because the scene text names this type.
    registerType<Tally>("Tally");
    // Two balls fall through a trigger gate onto the ground: the counted one on layer 9, the
    // other on layer 0. The gate adds 1 per trigger enter, the ground 10 per collision.
    load(scene({R"({"name": "Tally", "components": [{"type": "Tally"}]})",
                R"({"name": "Ground", "position": [0, -0.5, 0], "components": [
                    {"type": "BoxCollider", "fields": {"size": [20, 1, 20]}},
                    {"type": "ContactActions", "fields": {"layers": 512,
                        "whenCollisionEntered": [{"target": "/Tally", "call": "Add", "arg": 10}]}}]})",
                R"({"name": "Gate", "position": [0, 1.5, 0], "components": [
                    {"type": "BoxCollider", "fields": {"size": [20, 0.5, 20], "isTrigger": true}},
                    {"type": "ContactActions", "fields": {"layers": 512,
                        "whenTriggerEntered": [{"target": "/Tally", "call": "Add", "arg": 1}]}}]})",
                R"({"name": "Counted", "layer": 9, "position": [-2, 3, 0], "components": [
                    {"type": "RigidBody"}, {"type": "SphereCollider", "fields": {"radius": 0.5}}]})",
                R"({"name": "Ignored", "position": [2, 3, 0], "components": [
                    {"type": "RigidBody"}, {"type": "SphereCollider", "fields": {"radius": 0.5}}]})"}));
    run(120);
    // The counted ball gives 1 at the gate and 10 at the ground. Had the other ball counted too,
    // the total would be 22. The layers value 512 is 1 << 9, the bit of layer 9 alone.
    EXPECT_EQ(get<Tally>("/Tally").total, 11);
}

TEST_F(PhysicsSceneTest, DestroyingTheOtherObjectInsideTriggerHandlerIsSafe) {
    load(scene({kGround, kShelledBall, gate(true)}));
    Recorder& onGate = get<Recorder>("/Gate");
    onGate.onContact = [this](const Contact& c) {
        // This is the child that holds the collider, so its parent is the ball with the body.
        // Destroying the parent takes both away while the contact is still being delivered.
        SceneObject* other = c.otherObject.get();
        ASSERT_NE(other, nullptr);
        world.destroy(*other->parent());
        // Still there, marked, until the end of the frame.
        EXPECT_TRUE(c.otherObject.isLive());
    };
    run(120);
    EXPECT_EQ(onGate.triggers(), 1);
    // By now the frame of the destruction has ended, so the marked ball is really gone.
    EXPECT_EQ(world.find("/Ball"), nullptr);
    // Nothing left falls into the trigger, and the frame loop goes on.
    run(30);
    EXPECT_EQ(onGate.triggers(), 1);
}

TEST_F(PhysicsSceneTest, HandlerDeactivatingItsObjectStopsLaterDeliveries) {
    load(scene({kGround, kShelledBall, gate(true)}));
    SceneObject& gateObject = at("/Gate");
    // Sits on the same object after the recorder from the scene, so it is next in line for the
    // same contact when the first handler switches the object off.
    Recorder& second = world.addComponent<Recorder>(gateObject);
    Recorder& first = get<Recorder>("/Gate");
    first.onContact = [&](const Contact&) { gateObject.setActive(false); };
    run(120);
    EXPECT_EQ(first.triggers(), 1);
    EXPECT_EQ(second.triggers(), 0);
    // The ball's side is not the gate's object: it still hears its enter.
    EXPECT_EQ(get<Recorder>("/Ball").triggers(), 1);
}

// ---- queries ----

TEST_F(PhysicsSceneTest, RaycastNamesTheColliderComponentAndSeesSceneChangesAtOnce) {
    load(scene({kGround,
                R"({"name": "Orb", "layer": 3, "position": [0, 2, 0], "components": [
                    {"type": "SphereCollider", "fields": {"radius": 0.5}}]})",
                R"({"name": "Mist", "position": [0, 4, 0], "components": [
                    {"type": "BoxCollider", "fields": {"size": [2, 1, 2], "isTrigger": true}}]})"}));
    Component* ground = &get<BoxCollider>("/Ground");
    Component* orb = &get<SphereCollider>("/Orb");
    Component* mist = &get<BoxCollider>("/Mist");
    // Every bit set except the one for layer 3, where the orb is.
    const LayerMask notOrb{~(1u << 3)};

    struct Case {
        const char* why;
        LayerMask mask;
        bool triggers;
        Component* expected;
        float distance;
    };
    // The ray starts at y = 10 and goes down. The tops are at 4.5 for the mist, 2.5 for the orb
    // and 0 for the ground, which gives the distances 5.5, 7.5 and 10.
    const Case cases[] = {
        {"triggers count by default", LayerMask::all(), true, mist, 5.5f},
        {"triggers skipped on request", LayerMask::all(), false, orb, 7.5f},
        {"the orb's layer masked out", notOrb, false, ground, 10.0f},
        {"no layer in the mask", LayerMask{1u << 5}, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto hit = physics.raycast({0, 10, 0}, {0, -1, 0}, 100, c.mask, c.triggers);
        ASSERT_EQ(hit.has_value(), c.expected != nullptr);
        if (!hit) continue;
        EXPECT_TRUE(hit->collider == c.expected);
        EXPECT_TRUE(hit->object == &c.expected->object());
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit->point.y, 10 - c.distance, 1e-3f);
        EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
    }
    // A length of 5 ends at y = 5, short of the mist's top at 4.5.
    EXPECT_FALSE(physics.raycast({0, 10, 0}, {0, -1, 0}, 5).has_value());

    // No step in between: a moved static collider and a switched-off object are seen at once.
    at("/Ground").setPosition({0, -2.5f, 0});
    at("/Orb").setActive(false);
    auto down = physics.raycast({0, 10, 0}, {0, -1, 0}, 100, LayerMask::all(), false);
    ASSERT_TRUE(down.has_value());
    EXPECT_TRUE(down->collider == ground);
    // The ground's centre is now at -2.5 and its top at -2, so the ray travels 10 + 2.
    EXPECT_NEAR(down->distance, 12.0f, 1e-3f);
    at("/Orb").setActive(true);
    down = physics.raycast({0, 10, 0}, {0, -1, 0}, 100, LayerMask::all(), false);
    ASSERT_TRUE(down.has_value());
    EXPECT_TRUE(down->collider == orb);

    // This sphere spans y from 2.4 to 3.2: it reaches the orb's top at 2.5 but not the mist, which
    // begins at 3.5.
    EXPECT_TRUE(physics.checkSphere({0, 2.8f, 0}, 0.4f));
    EXPECT_FALSE(physics.checkSphere({0, 2.8f, 0}, 0.4f, notOrb));
    EXPECT_FALSE(physics.checkSphere({0, 4, 0}, 0.4f));  // triggers are not solid
    std::vector<Handle<Component>> touching;
    EXPECT_EQ(physics.overlapSphere({0, 2.8f, 0}, 0.4f, LayerMask::all(), touching), 1u);
    EXPECT_TRUE(touching[0] == orb);
}

TEST_F(PhysicsSceneTest, ScaledAndTurnedCollidersTakeTheObjectsShape) {
    // The two objects are 10 apart along z, so a ray aimed at one cannot hit the other.
    load(scene({R"({"name": "Slab", "scale": [2, 1, 1], "components": [
                    {"type": "BoxCollider", "fields": {"size": [1, 1, 1], "center": [0.5, 0, 0]}}]})",
                R"({"name": "Rod", "position": [0, 0, 10], "components": [
                    {"type": "CapsuleCollider", "fields": {"radius": 0.25, "height": 4, "direction": "X"}}]})"}));
    // Box: centre at x = 1 after scaling, 2 wide: spans x 0..2.
    auto fromRight = physics.raycast({10, 0, 0}, {-1, 0, 0}, 100);
    ASSERT_TRUE(fromRight.has_value());
    EXPECT_NEAR(fromRight->point.x, 2.0f, 1e-3f);
    // Capsule laid along X: 4 long, so its end cap is at x = 2.
    auto alongRod = physics.raycast({10, 0, 10}, {-1, 0, 0}, 100);
    ASSERT_TRUE(alongRod.has_value());
    EXPECT_NEAR(alongRod->point.x, 2.0f, 1e-3f);
    // The height of 4 includes the round caps of radius 0.25, so the straight part reaches x =
    // 1.75. At x = 1.5 the ray meets it at the full radius.
    auto acrossRod = physics.raycast({1.5f, 10, 10}, {0, -1, 0}, 100);
    ASSERT_TRUE(acrossRod.has_value());
    EXPECT_NEAR(acrossRod->point.y, 0.25f, 1e-3f);
}

TEST_F(PhysicsSceneTest, ColliderOnLaterAddedBodyMovesWithIt) {
    load(scene({kGround, R"({"name": "Rock", "position": [0, 3, 0], "components": [
                    {"type": "SphereCollider", "fields": {"radius": 0.5}}]})"}));
    run(10);
    SceneObject& rock = at("/Rock");
    // A collider without a body above it is static, so the rock stays in the air.
    EXPECT_EQ(get<SphereCollider>("/Rock").attachedBody(), nullptr);
    EXPECT_NEAR(rock.position().y, 3.0f, 1e-6f);

    RigidBody& body = world.addComponent<RigidBody>(rock);
    run(120);
    // The collider was there first and must move over to the new body by itself.
    EXPECT_EQ(get<SphereCollider>("/Rock").attachedBody(), &body);
    EXPECT_NEAR(rock.position().y, 0.5f, 0.05f);

    // Without its body the collider is static again, where the body left it.
    world.destroy(body);
    // A destroyed component stays until the end of the frame, so the change needs frames to show.
    run(2);
    EXPECT_EQ(get<SphereCollider>("/Rock").attachedBody(), nullptr);
    const auto hit = physics.raycast({0, 10, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(hit.has_value());
    EXPECT_TRUE(hit->object == &rock);
    // The rock came to rest at 0.5, and its radius adds another 0.5.
    EXPECT_NEAR(hit->point.y, 1.0f, 0.05f);
}

// ---- character mover ----

TEST_F(PhysicsSceneTest, CharacterMoverSlidesReportsHitsAndCarriesItsObject) {
    // The wall is 1 thick and centred at x = 2, so its near face is at x = 1.5. The mover's centre
    // is half its height above the object, which puts the object's position at the feet.
    load(scene({kGround,
                R"({"name": "Wall", "position": [2, 2, 0], "components": [
                    {"type": "BoxCollider", "fields": {"size": [1, 4, 4]}}]})",
                R"({"name": "Hero", "position": [0, 1.5, 0], "components": [
                    {"type": "CharacterMover", "fields": {"radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}},
                    {"type": "Recorder"}]})"}));
    run(1);
    CharacterMover& mover = get<CharacterMover>("/Hero");
    SceneObject& hero = at("/Hero");
    Recorder& heard = get<Recorder>("/Hero");

    // Moves the object within the call; no frame runs between this and the checks. Of the 3 m
    // asked for, 1.5 m are free before the ground stops it.
    mover.move({0, -3, 0});
    EXPECT_TRUE(mover.isGrounded());
    EXPECT_NEAR(hero.position().y, 0.0f, 0.1f);
    ASSERT_FALSE(heard.hits.empty());
    EXPECT_TRUE(heard.hits.back().collider == static_cast<Component*>(&get<BoxCollider>("/Ground")));
    // Cleared so that the next check cannot be met by the ground hit.
    heard.hits.clear();

    mover.move({5, 0, 0});
    EXPECT_LT(hero.position().x, 1.5f - 0.4f + 1e-3f);
    // With radius 0.4 the centre stops near x = 1.1. The upper bound shows that it did not enter
    // the wall, this one that it did not stop well before it.
    EXPECT_GT(hero.position().x, 1.5f - 0.4f - 0.2f);
    ASSERT_FALSE(heard.hits.empty());
    const CharacterMoverHit& wallHit = heard.hits.back();
    EXPECT_TRUE(wallHit.collider == static_cast<Component*>(&get<BoxCollider>("/Wall")));
    EXPECT_TRUE(wallHit.object == &at("/Wall"));
    EXPECT_NEAR(wallHit.normal.x, -1.0f, 0.05f);
    EXPECT_NEAR(wallHit.moveDirection.x, 1.0f, 1e-4f);
    // The length is that of the move asked for, not the distance covered, which is only about 1.1.
    EXPECT_NEAR(wallHit.moveLength, 5.0f, 1e-4f);

    // A teleport of the object is where the next move starts.
    hero.setPosition({-4, 0.5f, 0});
    mover.move({0, -1, 0});
    EXPECT_NEAR(hero.position().x, -4.0f, 1e-4f);
    EXPECT_NEAR(hero.position().y, 0.0f, 0.1f);

    // Inactive, it is out of the world: rays pass where it stood.
    hero.setActive(false);
    // The ray runs along z at chest height through x = -4, where nothing but the mover could be
    // hit.
    EXPECT_FALSE(physics.raycast({-4, 1, 5}, {0, 0, -1}, 10).has_value());
    EXPECT_FALSE(mover.isGrounded());
    hero.setActive(true);
    // Back at once, without a frame in between.
    EXPECT_TRUE(physics.raycast({-4, 1, 5}, {0, 0, -1}, 10).has_value());
}

// ---- joints ----

TEST_F(PhysicsSceneTest, JointsHoldTheBobAtItsAnchor) {
    struct Case {
        const char* why;
        const char* joint;
    };
    // In both cases the anchor, 1 m to the left of the bob, falls on the world point {0, 5, 0}.
    // The first joint has no connected body and holds to the world; the second holds to the
    // kinematic body placed there.
    const Case cases[] = {
        {"ball joint pinned to the world", R"({"type": "BallJoint", "fields": {"anchor": [-1, 0, 0]}})"},
        {"cone twist joint to a kinematic body",
         R"({"type": "ConeTwistJoint", "fields": {"anchor": [-1, 0, 0], "connectedBody": "/Anchor:RigidBody",
             "swing": 90, "twist": 10}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PhysicsScene s;
        const std::string bob = std::string(R"({"name": "Bob", "position": [1, 5, 0], "components": [
            {"type": "RigidBody"}, {"type": "SphereCollider", "fields": {"radius": 0.2}}, )") +
                                c.joint + "]}";
        s.load(scene({R"({"name": "Anchor", "position": [0, 5, 0], "components": [
            {"type": "RigidBody", "fields": {"isKinematic": true}}]})",
                      bob}));
        s.run(90);
        const SceneObject& b = s.at("/Bob");
        // Looked up by the base type, so the same check serves both kinds of joint.
        EXPECT_TRUE(b.component<Joint>()->isConnected());
        EXPECT_NEAR(distance(b.position(), Vec3{0, 5, 0}), 1.0f, 0.05f);
        // The distance alone would also be right for a bob that never moved from its starting
        // place.
        EXPECT_LT(b.position().y, 4.8f);  // it swung down
    }
}

TEST_F(PhysicsSceneTest, JointWithoutBodyOnItsObjectIsReportedWithItsPlace) {
    // Created before the scene is loaded, so that messages from loading are captured too.
    LogCapture log;
    load(scene({R"({"name": "Loose", "components": [{"type": "BallJoint"}]})"}));
    run(3);
    EXPECT_FALSE(get<BallJoint>("/Loose").isConnected());
    EXPECT_TRUE(log.contains(LogLevel::Error, "BallJoint on /Loose: needs a RigidBody"));
    // Three frames have run, so a count of one shows that the error is not repeated every frame.
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
}

// Values the simulation cannot take are refused with the scene, where and what, before
// anything runs; the step never has to patch them.
TEST_F(PhysicsSceneTest, BadFieldValuesAreRefusedAtLoad) {
    // Each expected text is a part of the message, enough to show the path to the field, the rule
    // and the value that was refused.
    const struct {
        const char* component;
        const char* expected;
    } cases[] = {
        {R"({"type": "RigidBody", "fields": {"mass": 0}})", "RigidBody > fields.mass: must be more than 0, got 0"},
        {R"({"type": "RigidBody", "fields": {"angularDrag": -1}})", "fields.angularDrag: must be at least 0, got -1"},
        {R"({"type": "BoxCollider", "fields": {"size": [1, -2, 1]}})", "fields.size: y: must be more than 0, got -2"},
        {R"({"type": "SphereCollider", "fields": {"radius": -2}})", "fields.radius: must be more than 0, got -2"},
        {R"({"type": "CapsuleCollider", "fields": {"direction": 5}})", "fields.direction: no member has the number 5"},
    };
    for (const auto& c : cases) {
        try {
            load(scene({std::string(R"({"name": "Odd", "components": [)") + c.component + "]}"}));
            // Reached only if load() returned, that is, if the bad value was accepted.
            ADD_FAILURE() << c.component << " loaded";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("'Odd'"), std::string::npos) << e.what();
        }
    }
}

// ---- the system ----

TEST(PhysicsSystemTest, PublishesItselfAndPicksUpComponentsEnabledBeforeIt) {
    // There is no fixture here, so the component types have to be registered by hand.
    registerPhysicsTypes();
    World w;
    SceneObject& ball = w.createObject("Ball");
    ball.setPosition({0, 2, 0});
    w.addComponent<SphereCollider>(ball);
    RigidBody& body = w.addComponent<RigidBody>(ball);
    // Components can exist and be enabled without a physics system; they wait outside any
    // simulation.
    EXPECT_FALSE(hasPhysics(w));
    EXPECT_FALSE(body.inSimulation());
    body.setVelocity({3, 0, 0});  // handed over on entry

    ProjectSettings s;
    // These settings are checked again through the system and the world's clock below, to show
    // that they were taken over.
    s.gravity = {0, -2, 0};
    s.fixedStep = 0.05f;
    s.velocityIterations = 9;
    {
        // The inner scope ends the system's life before the world's, which is the order that the
        // checks after it need.
        PhysicsSystem p{w, s};
        w.addSystem(&p);
        ASSERT_TRUE(hasPhysics(w));
        EXPECT_EQ(&physics(w), &p);
        EXPECT_EQ(p.defaultVelocityIterations(), 9);
        EXPECT_FLOAT_EQ(w.time().fixedDeltaTime, 0.05f);
        EXPECT_NEAR(p.gravity().y, -2.0f, 1e-6f);
        // No frame has run since the system was added, so it took in the waiting body straight
        // away.
        EXPECT_TRUE(body.inSimulation());
        EXPECT_NEAR(body.velocity().x, 3.0f, 1e-6f);
        EXPECT_TRUE(p.raycast({0, 10, 0}, {0, -1, 0}, 20).has_value());
        // The frame time equals the fixed step, so 20 frames make 1 s, and at 3 m/s the ball
        // covers 3 m along x.
        for (int i = 0; i < 20; ++i) w.runFrame(0.05f);
        EXPECT_NEAR(ball.position().x, 3.0f, 0.01f);
    }
    // Gone with its system; the world runs on without it.
    EXPECT_FALSE(hasPhysics(w));
    EXPECT_FALSE(body.inSimulation());
    // The world must have let go of the system, or this frame would call into a destroyed object.
    w.runFrame(0.05f);
}

}  // namespace
}  // namespace qf::physicstest
