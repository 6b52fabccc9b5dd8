// The snake arm's chain and sideways body, and the ragdoll switch on failure and preparation.
#include <cmath>

#include "characters/arm_control.hpp"
#include "characters/ragdoll_activator.hpp"
#include "characters/ragdoll_bones.hpp"
#include "characters/snake_parts.hpp"
#include "characters_fixture.hpp"
#include "platform/physics/physics_components.hpp"

namespace qf::chartest {
namespace {

// Checks a chain of parts strung between two points, an arm steered by dragging, and the swap of a
// character for a falling ragdoll. Each test loads a small scene from text, feeds pointer input or
// game manager calls frame by frame, then reads positions, velocities and active flags back from
// the world. Scenes that must be rejected go through refusal(), whose message is searched for the
// offending field. The chain scene is built here for a given number of parts, with the root at z 0
// and the target at z 8; zero parts still gives well-formed text with empty lists.
std::string chain(int parts) {
    std::string list, objects;
    for (int i = 0; i < parts; ++i) {
        list += (i ? ", " : "") + std::string("\"/Parts/P") + std::to_string(i) + "\"";
        objects += (i ? ", " : "") + std::string(R"({"name": "P)") + std::to_string(i) + "\"}";
    }
    return R"({"name": "Root", "position": [1, 0, 0]}, {"name": "Target", "position": [1, 0, 8]},
              {"name": "Parts", "children": [)" +
           objects + R"(]},
              {"name": "Snake", "components": [{"type": "SnakeParts", "fields": {"targetPart": "/Target", "firstPart": "/Root",
                "allParts": "/Parts", "minDistance": 1, "followSpeed": 10, "lastBoneSpeed": 10, "_allBodyParts": [)" +
           list + "]}}]}";
}

TEST_F(CharactersTest, TheChainSettlesEvenlyToTheTargetAndAPressSnapsTheTipBack) {
    load(chain(5));
    frames(240);
    for (int i = 0; i < 5; ++i) {
        const Vec3 p = at("/Parts/P" + std::to_string(i)).position();
        // Five parts leave four gaps over a distance of 8, so part i belongs at z = 2 * i: 0, 2,
        // 4, 6, 8. The first part sits on the root and the last on the target.
        EXPECT_NEAR(p.z, 2.f * i, 1e-3) << "part " << i;
        EXPECT_NEAR(p.x, 1, 1e-4);
    }
    EXPECT_NEAR(at("/Parts/P3").forward().z, -1, 1e-4) << "each part faces its predecessor";

    // A single frame is run so the tip is seen just after the snap. The strict bounds 0 and 2 show
    // that the snap and the first glide step happen in the same frame.
    frame([](InputState& in) { in.touchDown({500, 500}); });
    const float tipZ = at("/Parts/P4").position().z;
    EXPECT_LT(tipZ, 2) << "back at the root, then one glide step out";
    EXPECT_GT(tipZ, 0);
    frames(240);
    EXPECT_NEAR(at("/Parts/P4").position().z, 8, 1e-3);
}

TEST_F(CharactersTest, AChainOfOnePartSitsOnTheRootAndAnEmptyChainIsRefused) {
    // With one part there is no gap to share the distance out over, so the part must rest exactly
    // on the root rather than on the target.
    load(chain(1));
    frames(3);
    const Vec3 p = at("/Parts/P0").position();
    EXPECT_EQ(p, (Vec3{1, 0, 0}));
    EXPECT_NE(refusal(chain(0)).find("_allBodyParts"), std::string::npos);
}

// Gravity is off so the arm does not fall while the test watches its sideways motion.
constexpr std::string_view kArm = R"(
  {"name": "Arm", "components": [{"type": "RigidBody", "fields": {"useGravity": false}}, {"type": "SphereCollider"},
    {"type": "ArmControl", "fields": {"minLimit": -2, "maxLimit": 2, "damping": 10}}]})";

TEST_F(CharactersTest, TheArmFollowsTheDragAndStopsExactlyAtItsLimit) {
    load(kArm);
    frame([](InputState& in) { in.touchDown({500, 500}); });
    frame([](InputState& in) { in.touchMove({530, 500}); });
    EXPECT_NEAR(get<RigidBody>("/Arm").velocity().x, 3, 1e-5) << "30 pixels over damping 10";
    frames(1);
    EXPECT_EQ(get<RigidBody>("/Arm").velocity().x, 0) << "no drag, no sideways speed";
    // From 540 on, each step of 40 pixels asks for a speed of 40 / 10 = 4. The drag keeps pushing
    // after the limit is reached, so the exact comparison with 2 below fails on any overshoot.
    for (int i = 0; i < 60; ++i) frame([i](InputState& in) { in.touchMove({540.f + 40 * i, 500}); });
    EXPECT_EQ(at("/Arm").position().x, 2);
    // The damping divides the drag, so zero must be rejected when the scene loads.
    EXPECT_NE(
        refusal(
            R"({"name": "A", "components": [{"type": "RigidBody"}, {"type": "ArmControl", "fields": {"damping": 0}}]})")
            .find("damping"),
        std::string::npos);
}

// A two-bone figure and a matching ragdoll template.
constexpr std::string_view kRagdoll = R"(
  {"name": "Figure", "position": [0, 1, 3], "children": [{"name": "Hip"}, {"name": "Arm"}]},
  {"name": "Switch", "components": [{"type": "RagdollActivator", "fields": {"Ragdoll": "/Doll", "sittingCharacter": "/Figure",
     "normalBones": ["/Figure/Hip", "/Figure/Arm"], "fallingFakeRagdoll": "/Fake"}}]},
  {"name": "Doll", "active": false, "components": [{"type": "RagdollBones", "fields": {"bones": ["/Doll/Hip", "/Doll/Arm"]}}],
   "children": [{"name": "Hip", "components": [{"type": "BoxCollider"}, {"type": "RigidBody"}]}, {"name": "Arm"}]},
  {"name": "Fake", "active": false, "components": [{"type": "BoxCollider"}, {"type": "RigidBody"}]})";

TEST_F(CharactersTest, AFailurePutsOnePosedRagdollInTheCharactersPlaceUntilTheNextPreparation) {
    load(kRagdoll);
    play();
    // Turning the arm away from its rest pose lets the rotation check below tell a copied pose
    // from the template's own.
    at("/Figure/Arm").setEuler({0, 0, 90});
    // A failed finish alone must trigger the switch; ActivateRagdoll is not called until later.
    world.instance<GameManager>()->LevelFinish(false);
    RagdollActivator& s = get<RagdollActivator>("/Switch");
    SceneObject* copy = s.currentCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(at("/Figure").activeSelf());
    EXPECT_TRUE(copy->activeSelf());
    // The template has no position of its own in the scene text, so this value can come only from
    // the figure.
    EXPECT_EQ(copy->position(), (Vec3{0, 1, 3}));
    EXPECT_LT(angleBetween(copy->findChild("Arm")->rotation(), at("/Figure/Arm").rotation()), 0.01f);
    EXPECT_FALSE(at("/Doll").activeSelf()) << "the template stays hidden";

    s.ActivateRagdoll();
    EXPECT_EQ(s.currentCopy(), copy) << "one posed ragdoll per attempt";
    // The hip is the bone to watch because it carries the rigid body; the template's arm has none.
    const float y0 = copy->findChild("Hip")->position().y;
    frames(30);
    EXPECT_LT(copy->findChild("Hip")->position().y, y0 - 0.5f) << "it falls";

    // A second, simple switch in the same attempt: both copies go at the next preparation.
    s.FakeRagdoll();
    // Handles are taken before the reset because both copies are about to be destroyed. A handle
    // can still be asked whether its object lives, while the raw pointer must not be used after
    // that.
    const Handle<SceneObject> first = copy, fake = s.currentCopy();
    world.instance<GameManager>()->PlayAgain();
    frames(1);
    EXPECT_FALSE(first.isLive());
    EXPECT_FALSE(fake.isLive());
    EXPECT_TRUE(at("/Figure").activeSelf());
    EXPECT_FALSE(s.spawned());
}

TEST_F(CharactersTest, ARagdollWithMoreBonesThanTheCharacterIsRefused) {
    std::string longer(kRagdoll);
    const std::string bones = R"("bones": ["/Doll/Hip", "/Doll/Arm"])";
    // The search text must match the scene text exactly, or replace() throws on the npos position.
    // Repeating the arm's path keeps every reference valid, so the count of 3 bones against 2 is
    // what gets refused.
    longer.replace(longer.find(bones), bones.size(), R"("bones": ["/Doll/Hip", "/Doll/Arm", "/Doll/Arm"])");
    EXPECT_NE(refusal(longer).find("2 entries, but the ragdoll has 3 bones"), std::string::npos) << refusal(longer);
}

}  // namespace
}  // namespace qf::chartest
