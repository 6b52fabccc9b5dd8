// The shooter and the border on their own, in a small scene: which fingers fire, how each shot
// recoils, what the border does to what it catches, and how the next turn is handed out.
#include <gtest/gtest.h>

#include <vector>

#include "../characters/characters_fixture.hpp"
#include "characters/rotate.hpp"
#include "flow/player.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/debug_keys.hpp"
#include "shooting/border.hpp"
#include "shooting/register.hpp"
#include "shooting/shooting.hpp"

namespace qf {
namespace {

// The cannon stands at the origin and shoots flat at the marker; the projectiles drop into the
// border's trigger below the muzzle about 1.5 m ahead.
constexpr const char* kScene = R"(
{"name": "Utils", "components": [{"type": "QuillfenUtils"}]},
{"name": "Border", "layer": "Ground", "position": [0, -2, 0], "components": [
  {"type": "BoxCollider", "fields": {"size": [40, 1, 40], "isTrigger": true}},
  {"type": "Border", "fields": {"objectLayer": ["Projectile"]}}]},
{"name": "Cannon", "components": [{"type": "Shooting", "fields": {
    "border": "/Border:Border", "shootForce": 1, "shootPrefab": "/Cannon/Projectile:RigidBody",
    "dottedAimLineSize": 3, "aimPoint": "/Cannon/AimPoint", "moveDamping": 0.1,
    "player": "/Game:Player", "cannonMesh": "/Cannon/Barrel:SkinnedMesh"}}],
 "children": [
  {"name": "Barrel", "components": [{"type": "SkinnedMesh", "fields": {
      "mesh": "cylinder", "materials": ["scenes/materials/drone_body.json"]}}]},
  {"name": "Projectile", "active": false, "layer": "Projectile", "position": [0, 1, 0], "euler": [30, 0, 0],
   "components": [{"type": "RigidBody"}, {"type": "SphereCollider", "fields": {"radius": 0.2}}],
   "children": [{"name": "Model", "euler": [0, 0, 40],
                 "components": [{"type": "Rotate", "fields": {"directionVector": [540, 0, 0], "speed": 1}}]}]},
  {"name": "AimPoint", "position": [0, 0, 2]}]},
{"name": "Ledge", "active": false, "position": [0, 0, 0], "components": [
  {"type": "BoxCollider", "fields": {"size": [3, 0.2, 3]}}]}
)";

class ShooterTest : public chartest::CharactersTest {
protected:
    void SetUp() override {
        CharactersTest::SetUp();
        registerShootingTypes();
        load(kScene);
        frames(1);
        get<Player>("/Game").amountOfShots = 3;
    }

    Shooting& shooter() { return get<Shooting>("/Cannon"); }
    Border& border() { return get<Border>("/Border"); }
    void press() {
        frame([](InputState& in) { in.touchDown({500, 500}); });
    }
    void release() {
        frame([](InputState& in) { in.touchUp(); });
    }
    // The pool's projectiles that are out, in the order they were fired.
    std::vector<SceneObject*> projectilesOut() {
        std::vector<SceneObject*> out;
        for (SceneObject* p : at("/Cannon Projectiles").children())
            if (p->activeSelf()) out.push_back(p);
        return out;
    }
};

TEST_F(ShooterTest, OnlyAPressMadeWhileReadyFiresOnItsRelease) {
    // The finger that starts the level is still down when play begins.
    press();
    world.instance<GameManager>()->StartGame();
    frames(5);
    release();
    frames(5);
    EXPECT_EQ(shooter().volleysFired(), 0) << "the start finger";
    EXPECT_FALSE(shooter().shot);

    press();
    frames(3);
    EXPECT_EQ(shooter().volleysFired(), 0) << "a finger that is still down";
    release();
    EXPECT_EQ(shooter().volleysFired(), 1);
    EXPECT_TRUE(shooter().shot);

    // A press during the volley fires nothing when it lifts, nor after the turn is back.
    press();
    frames(200);
    release();
    frames(5);
    EXPECT_EQ(shooter().volleysFired(), 1);
    EXPECT_FALSE(shooter().shot) << "the next turn is handed out";
}

// Frame by frame: each shot's recoil weight climbs to 100 and back to 0, the projectile leaves
// as it falls back, and 0.1 s passes before the next recoil.
TEST_F(ShooterTest, EveryShotOfAVolleyRecoils) {
    world.instance<GameManager>()->StartGame();
    frames(2);
    press();
    release();
    const SkinnedMesh& barrel = get<SkinnedMesh>("/Cannon/Barrel");
    std::vector<float> weights;
    std::vector<int> firedAt;
    for (int f = 0; f < 80; ++f) {
        const int before = shooter().projectilesFired();
        frames(1);
        weights.push_back(barrel.getBlendShapeWeight(0));
        if (shooter().projectilesFired() > before) firedAt.push_back(f);
    }
    ASSERT_EQ(firedAt.size(), 3u);
    // Rise and fall take 0.1 s each and the wait after a shot as long; the steps of a frame
    // that starts a recoil and closes it come in that one frame, so a shot every 17 frames.
    EXPECT_EQ(firedAt[1] - firedAt[0], 17);
    EXPECT_EQ(firedAt[2] - firedAt[1], 17);
    int from = 0;
    for (const int fired : firedAt) {
        SCOPED_TRACE(fired);
        int peak = from;
        while (peak < fired && weights[peak] < 99.9f) ++peak;
        ASSERT_LT(peak, fired) << "no full recoil before the shot";
        int rise = peak;
        while (rise > from && weights[rise - 1] < weights[rise] && weights[rise - 1] > 0.1f) --rise;
        EXPECT_GE(peak - rise, 3) << "rises over several frames";
        for (int f = peak + 1; f < fired; ++f) EXPECT_LT(weights[f], weights[f - 1]) << "falling, frame " << f;
        EXPECT_LE(weights[fired - 1], 0.1f) << "back at rest when it fires";
        EXPECT_GE(fired - peak, 6) << "falls over the 0.1 s";
        from = fired;
    }
    for (int f = firedAt[2]; f < static_cast<int>(weights.size()); ++f) EXPECT_LE(weights[f], 0.1f);
}

// Records the turn's two events with the frame each came in.
struct TurnEvents {
    int frame = 0;
    std::vector<std::pair<char, int>> heard;
    void prepare() { heard.push_back({'p', frame}); }
    void next() { heard.push_back({'n', frame}); }
};

TEST_F(ShooterTest, TheBorderCountsFreezesAndHandsOutTheNextTurn) {
    TurnEvents events;
    world.events<BorderEvents>().OnPrepareNextShot.subscribe<&TurnEvents::prepare>(&events);
    world.events<BorderEvents>().OnNextShot.subscribe<&TurnEvents::next>(&events);
    world.instance<GameManager>()->StartGame();
    frames(2);
    press();
    release();
    int lastCrossing = -1;
    int unlocked = -1;
    for (events.frame = 0; events.frame < 240; ++events.frame) {
        const int before = border().counted();
        frames(1);
        if (border().counted() > before) lastCrossing = events.frame;
        if (unlocked < 0 && !shooter().shot) unlocked = events.frame;
    }
    world.events<BorderEvents>().OnPrepareNextShot.unsubscribe<&TurnEvents::prepare>(&events);
    world.events<BorderEvents>().OnNextShot.unsubscribe<&TurnEvents::next>(&events);

    EXPECT_EQ(border().counted(), 3) << "each projectile once, though it stays inside";
    ASSERT_GE(lastCrossing, 0);
    // Prepare comes with the last crossing; the turn unlocks half a second, 30 frames, later.
    ASSERT_EQ(events.heard.size(), 2u);
    EXPECT_EQ(events.heard[0], std::make_pair('p', lastCrossing));
    EXPECT_EQ(events.heard[1], std::make_pair('n', lastCrossing + 30));
    EXPECT_EQ(unlocked, lastCrossing + 30);

    const std::vector<SceneObject*> out = projectilesOut();
    ASSERT_EQ(out.size(), 3u);
    for (SceneObject* p : out) {
        EXPECT_EQ(p->layer(), 0);
        EXPECT_TRUE(p->component<RigidBody>()->isKinematic());
        EXPECT_FALSE(p->component<Collider>()->enabled()) << "no longer in the way of later shots";
        EXPECT_EQ(p->localRotation(), Quat::identity());
        SceneObject* model = p->child(0);
        EXPECT_EQ(model->localRotation(), Quat::identity());
        EXPECT_FALSE(model->component<Rotate>()->enabled());
        EXPECT_LT(p->position().y, -1.0f) << "frozen where it was caught";
    }
}

// Projectiles that never reach the border do not hold the turn: one taken away in flight, and
// the rest coming to rest on a ledge short of it.
TEST_F(ShooterTest, LostProjectilesEndTheTurnAtOnce) {
    world.instance<GameManager>()->StartGame();
    frames(2);
    press();
    release();
    frames(20);  // the first shot is out
    ASSERT_EQ(projectilesOut().size(), 1u);
    projectilesOut()[0]->setActive(false);
    at("/Ledge").setActive(true);
    at("/Cannon/AimPoint").setLocalPosition({0, 0, 0});  // straight down onto the ledge
    int unlocked = -1;
    for (int frame = 0; frame < 150 && unlocked < 0; ++frame) {
        frames(1);
        if (!shooter().shot) unlocked = frame;
    }
    EXPECT_EQ(border().counted(), 0);
    EXPECT_EQ(border().lost(), 3);
    ASSERT_GE(unlocked, 0) << "the turn waits for nothing";
    EXPECT_LT(unlocked, 120) << "well before the late-volley wait of 3 s";
}

// S hands out the next turn at once for the level maker and in recordings, and does nothing in
// a player's session.
TEST_F(ShooterTest, TheDebugKeyWorksOnlyWhereDebugKeysAreOn) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "debug keys on" : "a player's session");
        world.services().get<DebugKeys>().on = on;
        world.instance<GameManager>()->StartGame();
        frames(2);
        press();
        release();
        at("/Ledge").setActive(false);
        at("/Cannon/AimPoint").setLocalPosition({0, 0, 40});  // far beyond the border: a long flight
        frames(2);
        frame([](InputState& in) { in.keyDown(Key::S); });
        frame([](InputState& in) { in.keyUp(Key::S); });
        frames(31);
        EXPECT_EQ(shooter().shot, !on);
        world.instance<GameManager>()->Prepare();
        frames(1);
    }
}

// A retry starts as the first attempt: no volley firing, no projectile out, the aim back.
TEST_F(ShooterTest, LevelPreparationClearsTheAttempt) {
    world.instance<GameManager>()->StartGame();
    frames(2);
    press();
    frame([](InputState& in) { in.touchMove({560, 500}); });
    release();
    frames(40);
    ASSERT_FALSE(projectilesOut().empty());
    ASSERT_NE(at("/Cannon").localEuler().y, 0.0f);
    world.instance<GameManager>()->Prepare();
    frames(60);
    EXPECT_TRUE(projectilesOut().empty()) << "the volley stopped with the attempt";
    EXPECT_NEAR(at("/Cannon").localEuler().y, 0.0f, 1e-4f);
    EXPECT_FALSE(shooter().shot);
}

}  // namespace
}  // namespace qf
