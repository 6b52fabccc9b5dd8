// The water jet, the look-at, the bob and the cameras' extra textures, in small scenes with
// physics, driven frame by frame.
#include <cmath>
#include <memory>
#include <string>

#include "feedback/camera_depth_texture_mode.hpp"
#include "feedback/look_at_target.hpp"
#include "feedback/normals_replacement_shader.hpp"
#include "feedback/register.hpp"
#include "feedback/water_bob.hpp"
#include "feedback/water_laser.hpp"
#include "feedback_fixture.hpp"
#include "platform/app/engine.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/data/scene_library.hpp"
#include "platform/math/quat.hpp"
#include "platform/render/material.hpp"
#include "platform/scene/scene_object.hpp"

namespace qf::feedbacktest {
namespace {

// A fresh world with physics for each scene loaded.
class WaterTest : public ::testing::Test {
protected:
    // Scene text names component types by string, so the engine, render and feedback types are
    // registered before a test loads a scene.
    void SetUp() override {
        registerEngineTypes();
        registerRenderTypes();
        registerFeedbackTypes();
    }
    // Takes the scene's objects as JSON without the enclosing array brackets, and can be called
    // again within one test, which then carries on in a new world.
    void load(const std::string& objects) {
        // The old set goes first: assigning a new engine over the old one would destroy that
        // engine while the world built on its services still stood.
        drop();
        engine = std::make_unique<Engine>(nullptr);
        worldPtr = std::make_unique<World>(engine->services());
        worldPtr->setInput(&input);
        ProjectSettings settings = ProjectSettings::loadFile(std::string(QF_SOURCE_DIR) + "/scenes/project.json");
        // The settings are moved into the library on the next line, so the systems that read them
        // have to be built first. The 540 x 960 screen is also what the normals camera's 270 x 480
        // target is derived from.
        systems = std::make_unique<EngineSystems>(*engine, *worldPtr, settings, QF_SOURCE_DIR, Vec2{540, 960}, false);
        library = std::make_unique<SceneLibrary>(*worldPtr, std::move(settings), QF_SOURCE_DIR);
        library->attach();
        library->loadSceneText(R"({"name": "water", "objects": [)" + objects + "]}", "water_test.json");
    }
    // Tears down in the reverse of the order in load(), since the library and the systems refer to
    // the world, and the world uses the engine's services.
    void drop() {
        library.reset();
        systems.reset();
        worldPtr.reset();
        engine.reset();
    }
    void TearDown() override { drop(); }
    // Nothing is fed between beginFrame and endFeed, so the world sees an idle player, and the
    // input's clock and the world's advance by the same step.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            input.beginFrame();
            input.endFeed(frameTime);
            worldPtr->runFrame(frameTime);
        }
    }
    SceneObject* find(const char* path) { return worldPtr->find(path); }
    template <class T>
    T& at(const char* path) {
        // The path must name an object that carries a T; the expectation puts the path in the
        // failure message.
        SceneObject* o = find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->component<T>();
    }

    // Declared first and so destroyed last, because the world keeps a pointer to it.
    InputState input;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<World> worldPtr;
    std::unique_ptr<EngineSystems> systems;
    std::unique_ptr<SceneLibrary> library;
};

// A nozzle at the origin looking along +Z, with hit and flash effects; `extra` adds objects.
std::string jet(const std::string& fields, const std::string& extra = "") {
    // `fields` is spliced in after a trailing comma, so it must hold at least one field and no
    // leading comma, while `extra` must bring its own leading comma. The effects loop, so they do
    // not stop playing merely by running out. The nozzle's 64 particles are the cap that the
    // longest jets run into.
    return R"(
      {"name": "Hit", "components": [{"type": "ParticleEmitter", "fields": {"loop": true}}],
       "children": [{"name": "Drops", "components": [{"type": "ParticleEmitter", "fields": {"loop": true}}]}]},
      {"name": "Flash", "components": [{"type": "ParticleEmitter", "fields": {"loop": true}}]},
      {"name": "Nozzle", "components": [
        {"type": "ParticleEmitter", "fields": {"simulationSpace": "Local", "renderMode": "Stretched", "maxParticles": 64}},
        {"type": "WaterLaser", "fields": {"HitEffect": "/Hit", "FlashEffect": "/Flash", "HitOffset": 0.25, )" +
           fields + "}}]}" + extra;
}

// The box is 1 deep and centred at 3.5, so its near face, where the jet lands, is at 3.5 - 0.5 =
// 3.
const char* const kWallAt3 =
    R"(, {"name": "Wall", "position": [0, 0, 3.5], "components": [{"type": "BoxCollider", "fields": {"size": [4, 4, 1]}}]})";

TEST_F(WaterTest, TheJetEndsOnTheFirstSurfaceOrAtFullLength) {
    // A segment is twice the scale long, and the count is the distance divided by that, rounded
    // up: 10 / 2 gives 5, and 3 / 2 = 1.5 gives 2.
    struct Case {
        const char* name;
        std::string fields;
        std::string extra;
        int segments;
        float distance;
        bool hitPlaying;
    } const cases[] = {
        {"open", R"("MaxLength": 10, "laserScale": 1, "waterLayer": ["Default"])", "", 5, 10, false},
        {"wall at 3", R"("MaxLength": 10, "laserScale": 1, "waterLayer": ["Default"])", kWallAt3, 2, 3, true},
        // A whole quotient needs no rounding.
        {"wall at 4", R"("MaxLength": 10, "laserScale": 1, "waterLayer": ["Default"])",
         R"(, {"name": "Wall", "position": [0, 0, 4.5], "components": [{"type": "BoxCollider", "fields": {"size": [4, 4, 1]}}]})",
         2, 4, true},
        // A zero scale counts with the smallest half-length and stops at the emitter's capacity.
        {"zero scale", R"("MaxLength": 10, "laserScale": 0, "waterLayer": ["Default"])", "", 64, 10, false},
        {"huge length", R"("MaxLength": 1e30, "laserScale": 1, "waterLayer": ["Default"])", "", 64, 1e30f, false},
        {"a wall on a layer it ignores", R"("MaxLength": 10, "laserScale": 1, "waterLayer": ["Ground"])", kWallAt3, 5,
         10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(jet(c.fields, c.extra));
        frames(2);
        auto& laser = at<WaterLaser>("/Nozzle");
        auto& emitter = at<ParticleEmitter>("/Nozzle");
        // An assertion rather than an expectation, because the loop below indexes the particles by
        // this count.
        ASSERT_EQ(emitter.particleCount(), c.segments);
        const float scale = laser.laserScale;
        // Segments are spaced by their own length and so lie end to end: at scale 1 they sit at z
        // = 0, 2, 4, 6 and 8. Five are enough to show the pattern in the rows with 64.
        for (int i = 0; i < std::min(c.segments, 5); ++i) {
            const Particle& p = emitter.particles()[static_cast<std::size_t>(i)];
            EXPECT_FLOAT_EQ(p.position.z, 2.0f * static_cast<float>(i) * scale);
            EXPECT_FLOAT_EQ(p.size.z, 2.0f * scale);
        }
        const Material* m = emitter.drawnMaterial();
        ASSERT_NE(m, nullptr);
        EXPECT_FLOAT_EQ(m->getFloat("_Distance"), c.distance);
        EXPECT_FLOAT_EQ(m->getFloat("_Scale"), laser.laserScale);
        // The splash, its child emitter and the flash go together: all three play when the jet
        // lands and none when it runs free.
        EXPECT_EQ(at<ParticleEmitter>("/Hit").isPlaying(), c.hitPlaying);
        EXPECT_EQ(at<ParticleEmitter>("/Hit/Drops").isPlaying(), c.hitPlaying);
        EXPECT_EQ(at<ParticleEmitter>("/Flash").isPlaying(), c.hitPlaying);
        const Vec3 hit = find("/Hit")->position();
        // With the wall at 3 the splash sits at 3 - 0.25 = 2.75, while the material's end point
        // stays on the surface itself, without the offset.
        if (c.hitPlaying) {
            // Just off the wall, towards the nozzle, looking at the wall.
            EXPECT_NEAR(hit.z, c.distance - 0.25f, 1e-4f);
            EXPECT_NEAR(m->getVector("_EndPoint").z, c.distance, 1e-4f);
            EXPECT_NEAR(find("/Hit")->forward().z, 1, 1e-4f);
        } else if (c.distance < 100) {
            // A free jet leaves the hit object at its full length with no offset. The 1e30 row is
            // left out because neighbouring floats there are much further apart than this
            // tolerance.
            EXPECT_NEAR(hit.z, c.distance, 1e-4f);
        }
    }
}

TEST_F(WaterTest, SlowMotionShutsTheJetUntilSomethingSetsItsLengthAgain) {
    load(jet(R"("MaxLength": 10, "waterLayer": ["Default"])"));
    frames(2);
    auto& laser = at<WaterLaser>("/Nozzle");
    // A single slow frame is enough: the component sets its own MaxLength to 0, and the return to
    // normal speed does not bring the old length back.
    worldPtr->time().timeScale = 0.25f;
    frames(1);
    worldPtr->time().timeScale = 1;
    frames(2);
    EXPECT_EQ(laser.MaxLength, 0);
    EXPECT_EQ(at<ParticleEmitter>("/Nozzle").particleCount(), 0);
    // The field is read again each frame, so writing it is all it takes to reopen the jet, with
    // the usual five segments for a length of 10.
    laser.MaxLength = 10;
    frames(1);
    EXPECT_EQ(at<ParticleEmitter>("/Nozzle").particleCount(), 5);
}

TEST_F(WaterTest, WithoutCharacterWaterTheJetPassesThroughPlayers) {
    // The wall is on the Player layer, as the nozzle itself becomes.
    load(jet(R"("MaxLength": 10, "characterWater": false)",
             R"(, {"name": "Wall", "layer": "Player", "position": [0, 0, 3.5],
                 "components": [{"type": "BoxCollider", "fields": {"size": [4, 4, 1]}}]})"));
    frames(2);
    EXPECT_EQ(find("/Nozzle")->layer(), 10);
    // Landing on the wall at 3 would give two segments; five mean the jet went through to its full
    // length.
    EXPECT_EQ(at<ParticleEmitter>("/Nozzle").particleCount(), 5);
    // The scene sets no waterLayer, so this is the component's own mask: layer 10 is out of it,
    // and layer 0 is still in.
    EXPECT_FALSE(at<WaterLaser>("/Nozzle").waterLayer.contains(10));
    EXPECT_TRUE(at<WaterLaser>("/Nozzle").waterLayer.contains(0));
}

TEST_F(WaterTest, DisablingFreezesTheJetAndDissolvesIt) {
    load(jet(R"("MaxLength": 10, "waterLayer": ["Default"])",
             std::string(kWallAt3) + R"(, {"name": "Arm", "position": [0, 1, 0]})"));
    SceneObject* nozzle = find("/Nozzle");
    ASSERT_NE(nozzle, nullptr);
    // Passing false keeps the local position instead of the world one, so the nozzle rises with
    // the arm to y = 1.
    nozzle->setParent(find("/Arm"), false);
    frames(2);
    auto& laser = *nozzle->component<WaterLaser>();
    laser.DisablePrepare();
    // DisablePrepare unparents the nozzle at once but keeps its place in the world, so moving the
    // arm afterwards must not carry it along.
    EXPECT_EQ(nozzle->parent(), nullptr);
    EXPECT_FLOAT_EQ(nozzle->position().y, 1);
    const Vec3 before = nozzle->position();
    find("/Arm")->setPosition({5, 5, 5});
    frames(30);
    EXPECT_EQ(nozzle->position().x, before.x);
    const Material* m = nozzle->component<ParticleEmitter>()->drawnMaterial();
    // The dissolve value grows by 5 per second of frame time. The second check, after 60 frames,
    // shows that it keeps rising at the same rate.
    EXPECT_NEAR(m->getFloat("_Dissolve"), 5.0f * 30.0f * frameTime, 1e-3f);
    frames(30);
    EXPECT_NEAR(m->getFloat("_Dissolve"), 5.0f * 60.0f * frameTime, 1e-3f);
}

// Stopped water neither splashes where it landed nor glows at the nozzle, whatever it hit: the
// flash would otherwise glow on, since a jet that runs free leaves it alone.
TEST_F(WaterTest, StoppingTheWaterStopsItsSplashAndFlash) {
    load(jet(R"("MaxLength": 10, "laserScale": 1, "waterLayer": ["Default"])", kWallAt3));
    frames(2);
    // Without this the final checks could pass on a flash that had never started.
    ASSERT_TRUE(at<ParticleEmitter>("/Flash").isPlaying());
    auto& laser = at<WaterLaser>("/Nozzle");
    laser.StopWater();
    // Checked with no frame in between: StopWater itself clears the drawn distance and the landing
    // object.
    EXPECT_EQ(at<ParticleEmitter>("/Nozzle").drawnMaterial()->getFloat("_Distance"), 0.0f);
    EXPECT_EQ(laser.landedOn(), nullptr);
    laser.MaxLength = 0;  // and it stays off
    frames(120);          // the last particles die out
    // These emitters loop, so 120 frames alone would not silence them; they have to have been
    // stopped.
    for (const char* effect : {"/Nozzle", "/Hit", "/Hit/Drops", "/Flash"})
        EXPECT_FALSE(at<ParticleEmitter>(effect).isPlaying()) << effect;
}

TEST_F(WaterTest, MissingReferencesAreSkipped) {
    // The first nozzle has no emitter and names no effects; the second has an emitter but null
    // effects. Each must get through its frames.
    load(R"({"name": "Nozzle", "components": [{"type": "WaterLaser", "fields": {"MaxLength": 10}}]},
            {"name": "Bare", "components": [{"type": "ParticleEmitter"},
               {"type": "WaterLaser", "fields": {"MaxLength": 10, "HitEffect": null, "FlashEffect": null}}]})");
    frames(3);
    auto& bare = at<WaterLaser>("/Bare");
    bare.StopWater();
    bare.DisablePrepare();
    frames(1);
    // Missing effects do not keep the jet from being drawn: its five segments are there even after
    // both calls, though the emitter no longer loops.
    EXPECT_EQ(at<ParticleEmitter>("/Bare").particleCount(), 5);
    EXPECT_FALSE(at<ParticleEmitter>("/Bare").definition().loop);
}

TEST_F(WaterTest, LookAtTurnsTowardsItsTargetAndStopsWithinTheTolerance) {
    load(R"({"name": "Target", "position": [10, 0, 0]},
            {"name": "Slow", "components": [{"type": "LookAtTarget", "fields": {"target": "/Target", "lerpSpeed": 3, "maxDistance": 2}}]},
            {"name": "Snap", "components": [{"type": "LookAtTarget", "fields": {"target": "/Target", "lerpSpeed": 60}}]},
            {"name": "Self", "position": [10, 0, 0], "components": [{"type": "LookAtTarget", "fields": {"target": "/Target", "lerpSpeed": 60}}]})");
    const Quat facing = Quat::lookRotation({1, 0, 0});
    frames(1);
    EXPECT_LT(angleBetween(find("/Snap")->rotation(), facing), 0.01f);
    // Slow starts out facing +Z, 90 degrees from the target on +X. After one frame it must have
    // turned, yet still be outside its tolerance of 2.
    const float afterOne = angleBetween(find("/Slow")->rotation(), facing);
    EXPECT_GT(afterOne, 2);
    EXPECT_LT(afterOne, 90);
    frames(300);
    const Quat settled = find("/Slow")->rotation();
    EXPECT_LE(angleBetween(settled, facing), 2.0f);
    frames(10);
    // Compared exactly, to tell a turn that has stopped from one that is still creeping closer.
    EXPECT_EQ(find("/Slow")->rotation().w, settled.w);
    // Self stands exactly on its target, so there is no direction to look in. It must keep its
    // starting rotation, whose w is 1, and not pick up a NaN.
    const Quat self = find("/Self")->rotation();
    EXPECT_FALSE(std::isnan(self.w));
    EXPECT_EQ(self.w, 1);
}

TEST_F(WaterTest, TwoBobbingObjectsMoveOutOfPhase) {
    load(R"({"name": "A", "components": [{"type": "WaterBob"}]}, {"name": "B", "components": [{"type": "WaterBob"}]})");
    float lowA = 1e9f, highA = -1e9f;
    float differs = 0;
    // At 60 frames a second this is four seconds, or 4 of the 6.28 radians in a full swing. The
    // height range may therefore fall short of the full 12, which is why the lower bound is only
    // 6.
    for (int i = 0; i < 240; ++i) {
        frames(1);
        const float a = find("/A")->position().y, b = find("/B")->position().y;
        lowA = std::min(lowA, a), highA = std::max(highA, a);
        // Keeps the widest gap seen, since two objects out of phase can still pass through the
        // same height on some frames.
        differs = std::max(differs, std::abs(a - b));
    }
    // A step of 0.1 a frame at one radian a second swings about 0.1 * 60 / 1 either way.
    EXPECT_GT(highA - lowA, 6);
    EXPECT_LT(highA - lowA, 16);
    EXPECT_GT(differs, 0.5f);
}

TEST_F(WaterTest, TheNormalsCameraDrawsIntoTheGlobalTextureBeforeTheMainOne) {
    load(R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -5], "components": [
              {"type": "Camera", "fields": {"depth": 3, "fieldOfView": 50}},
              {"type": "CameraDepthTextureMode", "fields": {"depthTextureMode": "Depth"}},
              {"type": "NormalsReplacementShader", "fields": {"normalsShader": "scenes/shaders/normals.json"}}]})");
    frames(1);
    auto& main = at<Camera>("/Main Camera");
    EXPECT_EQ(main.depthTextureMode(), DepthTextureMode::Depth);
    // The scene holds only the main camera; the component creates this child when the world runs.
    SceneObject* child = find("/Main Camera/Normals camera");
    ASSERT_NE(child, nullptr);
    const Camera& normals = *child->component<Camera>();
    // One below the main camera's 3, so that it draws first and its texture is ready; the field of
    // view is copied so that both see the same picture.
    EXPECT_EQ(normals.depth, 2);
    EXPECT_EQ(normals.fieldOfView, 50);
    EXPECT_EQ(normals.targetTexture, "_CameraNormalsTexture");
    EXPECT_EQ(normals.targetWidth, 270) << "half the main camera's width";
    EXPECT_EQ(normals.targetHeight, 480);
    EXPECT_EQ(normals.replacementTag, "RenderType");
    ASSERT_NE(normals.replacementShader.get(), nullptr);
    EXPECT_EQ(globalTextureTarget(*worldPtr, "_CameraNormalsTexture"), "_CameraNormalsTexture");
    // The extra camera must not take over as the main one.
    EXPECT_EQ(Camera::main(*worldPtr), &main);
    // The handle can be asked whether the camera still lives after the destroy, when the plain
    // reference may no longer be used.
    Handle<Camera> handle(const_cast<Camera*>(&normals));
    worldPtr->destroy(*find("/Main Camera"));
    // Destroying the main camera takes its child along; the check comes after a further frame has
    // run.
    frames(1);
    EXPECT_FALSE(handle.isLive());
}

}  // namespace
}  // namespace qf::feedbacktest
