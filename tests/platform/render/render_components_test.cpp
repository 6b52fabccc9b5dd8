// The drawing components without any GL: materials, particles, cameras and settings work the
// same in headless runs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/data/project_settings.hpp"
#include "platform/data/scene_library.hpp"
#include "platform/math/fmath.hpp"
#include "platform/render/builtin_meshes.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/data_value.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/register.hpp"

namespace qf {
namespace {

// Loads small scenes from JSON text and checks the drawing components through their own state,
// with no display involved. The fixture registers the component types first, because the scene
// text refers to them by name; load then fills the world and at fetches a component by object
// path. Tests that depend on time advance the world by whole frames of this length, while the
// others read the components straight after loading. Material and builtin mesh checks mostly work
// on objects made in the test itself.
constexpr float kFrame = 1.0f / 60.0f;

// Camera::main looks for this tag, and the camera test puts it on its Eye object.
ProjectSettings withMainCameraTag() {
    ProjectSettings s;
    s.tags.push_back("MainCamera");
    return s;
}

class HeadlessDrawing : public ::testing::Test {
protected:
    // Runs before each test in the same process, so registering the same types again has to be
    // harmless.
    void SetUp() override {
        registerInterfaceTypes();
        registerRenderTypes();
    }
    // Takes only the array of objects and wraps it into a whole scene. The file name given here is
    // the one expected at the start of the load error messages.
    void load(const std::string& objects) {
        library.loadSceneText(R"({"name": "t", "objects": )" + objects + "}", "test.json");
    }
    template <class T>
    T& at(std::string_view path) {
        SceneObject* o = world.find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->component<T>();
    }

    // Declared before the library, which is constructed with it: members are built in this order
    // and destroyed in reverse, so the world outlives the library.
    World world;
    // The source directory is the data root, which is why asset paths in the scene texts start at
    // tests/.
    SceneLibrary library{world, withMainCameraTag(), QF_SOURCE_DIR};
};

void expectColour(Color actual, Color expected, const char* what) {
    EXPECT_FLOAT_EQ(actual.r, expected.r) << what;
    EXPECT_FLOAT_EQ(actual.g, expected.g) << what;
    EXPECT_FLOAT_EQ(actual.b, expected.b) << what;
    EXPECT_FLOAT_EQ(actual.a, expected.a) << what;
}

TEST_F(HeadlessDrawing, OwnMaterialInstanceLeavesTheSharedOneAlone) {
    // B shares only the red material and is never tinted, so it shows whether a change to A leaks
    // into the shared asset.
    load(R"([
        {"name": "A", "components": [{"type": "MeshRenderer", "fields": {
            "materials": ["tests/platform/render/data/red.json", "tests/platform/render/data/green.json"]}}]},
        {"name": "B", "components": [{"type": "MeshRenderer", "fields": {
            "materials": ["tests/platform/render/data/red.json"]}}]}
    ])");
    auto& a = at<MeshRenderer>("/A");
    auto& b = at<MeshRenderer>("/B");
    Material* shared = a.materials[0].get();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, b.materials[0].get()) << "one asset file, one shared material";
    EXPECT_EQ(a.drawnMaterial(), shared) << "no instance before material() is used";

    // What a hoop does: tint its own first material with the second material's colour.
    Material& own = a.material();
    // Reads green from slot 1 and writes it to the instance of slot 0; _BaseColor is the baseColor
    // field, which is what the checks below look at.
    own.setColor("_BaseColor", a.materialAt(1)->getColor("_BaseColor"));

    EXPECT_NE(&own, shared);
    // A second copy made here would lose the tint just applied.
    EXPECT_EQ(&a.material(), &own) << "the instance is made once";
    EXPECT_EQ(a.drawnMaterial(), &own);
    expectColour(own.baseColor, Color::green(), "instance");
    expectColour(shared->baseColor, Color::red(), "shared");
    EXPECT_TRUE(own.unlit) << "the instance copies the shared material's fields";

    // The list puts the instance in slot 0 in place of the shared material and leaves slot 1 as it
    // was.
    auto list = a.materialList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], &own);
    EXPECT_EQ(list[1], a.materials[1].get());
    EXPECT_EQ(b.materialList()[0], shared);

    // A renderer without materials still has an instance to tint.
    SceneObject& bare = world.createObject("Bare");
    auto& r = world.addComponent<MeshRenderer>(bare);
    EXPECT_TRUE(r.materialList().empty());
    r.material().setColor("_BaseColor", Color::blue());
    ASSERT_EQ(r.materialList().size(), 1u);
    expectColour(r.materialList()[0]->baseColor, Color::blue(), "bare instance");
}

TEST_F(HeadlessDrawing, MaterialPropertiesByName) {
    Material m;
    m.setColor("_BaseColor", {0.1f, 0.2f, 0.3f, 0.4f});
    expectColour(m.baseColor, {0.1f, 0.2f, 0.3f, 0.4f}, "_BaseColor is baseColor");
    m.baseColor = Color::yellow();
    expectColour(m.getColor("_BaseColor"), Color::yellow(), "read back");
    expectColour(m.getColor("_Color"), Color::yellow(), "alias");

    EXPECT_FALSE(m.hasProperty("_Distance"));
    // A zero alone does not tell an unset property from one set to zero; hasProperty does.
    EXPECT_EQ(m.getFloat("_Distance"), 0.0f) << "unset properties read as zero";
    m.setFloat("_Distance", 12.5f);
    m.setVector("_StartPoint", {1, 2, 3, 0});
    EXPECT_TRUE(m.hasProperty("_Distance"));
    EXPECT_EQ(m.getFloat("_Distance"), 12.5f);
    EXPECT_EQ(m.getVector("_StartPoint").z, 3.0f);
    // A property holds four numbers and setFloat writes the first, so {1, 2, 3, 0} becomes {7, 2,
    // 3, 0}.
    m.setFloat("_StartPoint", 7);
    EXPECT_EQ(m.getVector("_StartPoint").x, 7.0f);
    EXPECT_EQ(m.getVector("_StartPoint").y, 2.0f) << "setFloat keeps the other numbers";

    auto copy = m.instance();
    copy->setFloat("_Distance", 1);
    EXPECT_EQ(m.getFloat("_Distance"), 12.5f) << "instances copy the extra properties, not share them";
    EXPECT_EQ(copy->getVector("_StartPoint").y, 2.0f);
}

TEST_F(HeadlessDrawing, ParticlesPlayStopAndPlacedThroughTheComponent) {
    // Equal minimum and maximum lifetimes take the chance out of it: each particle lives exactly
    // 0.5 seconds, or 30 frames.
    load(R"([{"name": "Sparks", "components": [{"type": "ParticleEmitter", "fields": {
        "count": 5, "lifetimeMin": 0.5, "lifetimeMax": 0.5, "shape": "Cone", "duration": 0.5}}]}])");
    auto& e = at<ParticleEmitter>("/Sparks");
    EXPECT_EQ(e.definition().shape, EmitShape::Cone);
    EXPECT_FALSE(e.isPlaying()) << "playOnStart is off";
    world.runFrame(kFrame);
    EXPECT_TRUE(e.particles().empty());

    e.play();
    world.runFrame(kFrame);
    EXPECT_TRUE(e.isPlaying());
    EXPECT_EQ(e.particles().size(), 5u);
    // Stopping ends emission only; isPlaying stays true while particles are alive.
    e.stop();
    EXPECT_TRUE(e.isPlaying()) << "live particles run out their lives";
    // 40 frames are about 0.67 seconds, past both the 0.5 second duration and the 0.5 second
    // lifetime.
    for (int i = 0; i < 40; ++i) world.runFrame(kFrame);
    EXPECT_FALSE(e.isPlaying());
    EXPECT_TRUE(e.particles().empty());

    const Particle placed[] = {{{0, 0, 0}, {0.1f, 2, 0.1f}, Color::red()}, {{0, 0, 4}, {0.1f, 2, 0.1f}, Color::red()}};
    // The emitter has finished by now, so these particles come from the call alone, and their
    // presence makes it count as playing again.
    e.setParticles(placed);
    world.runFrame(kFrame);
    ASSERT_EQ(e.particles().size(), 2u);
    EXPECT_EQ(e.particles()[1].position.z, 4.0f) << "placed particles stay put";
    EXPECT_TRUE(e.isPlaying());
}

TEST_F(HeadlessDrawing, EmitterWithPlayOnStartEmitsInItsFirstFrame) {
    load(
        R"([{"name": "Burst", "components": [{"type": "ParticleEmitter", "fields": {"count": 3, "playOnStart": true}}]}])");
    world.runFrame(kFrame);
    EXPECT_EQ(at<ParticleEmitter>("/Burst").particles().size(), 3u);
}

TEST_F(HeadlessDrawing, BadDrawingDataNamesTheFileAndTheObject) {
    struct Case {
        const char* objects;
        const char* expected;
    } const cases[] = {
        {R"([{"name": "Fx", "components": [{"type": "ParticleEmitter", "fields": {"lifetimeMin": 2, "lifetimeMax": 1}}]}])",
         "test.json: /Fx:ParticleEmitter: lifetime"},
        {R"([{"name": "M", "components": [{"type": "MeshRenderer", "fields": {"mesh": "teapot"}}]}])",
         "test.json: /M:MeshRenderer: fields.mesh: unknown mesh 'teapot'"},
    };
    // Both texts go through the same library and world, so a refused scene must leave them able to
    // take another. No frame is run: the error has to come from loading.
    for (const Case& c : cases) {
        try {
            load(c.objects);
            ADD_FAILURE() << "accepted " << c.objects;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST_F(HeadlessDrawing, CameraProjectsAndUnprojectsScreenPoints) {
    load(R"([
        {"name": "Side", "position": [5, 0, 0], "components": [{"type": "Camera"}]},
        {"name": "Eye", "tag": "MainCamera", "position": [0, 1, -10], "components": [{"type": "Camera",
            "fields": {"fieldOfView": 60}}]}
    ])");
    // Side comes first in the scene but has no tag, so picking the first camera would give the
    // wrong one.
    Camera* cam = Camera::main(world);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(&cam->object(), world.find("/Eye")) << "the tagged camera wins over the first one";

    const Vec2 screen{540, 960};
    // The point lies straight ahead of the camera at (0, 1, -10), so it lands in the middle of the
    // screen, (270, 480), and z carries its distance, 5 + 10 = 15.
    const Vec3 ahead = cam->worldToScreenPoint({0, 1, 5}, screen);
    EXPECT_NEAR(ahead.x, 270, 1e-3f);
    EXPECT_NEAR(ahead.y, 480, 1e-3f);
    EXPECT_NEAR(ahead.z, 15, 1e-4f);
    // The top edge of a 60 degree view is 30 degrees up.
    const Vec3 top = cam->worldToScreenPoint({0, 1 + 10 * qf::tan(0.5235988f), 0}, screen);
    // Screen y grows upwards from the bottom, so the top edge is 960, and fieldOfView is the
    // vertical angle.
    EXPECT_NEAR(top.y, 960, 1e-2f);

    for (Vec2 p : {Vec2{270, 480}, Vec2{10, 900}, Vec2{500, 30}}) {
        const Vec3 dir = cam->screenToWorldDirection(p, screen);
        EXPECT_NEAR(length(dir), 1, 1e-5f);
        // Any point along the ray projects back to the same pixel; with a unit direction this one
        // is 20 units from the eye.
        const Vec3 back = cam->worldToScreenPoint(cam->object().position() + dir * 20, screen);
        EXPECT_NEAR(back.x, p.x, 1e-2f);
        EXPECT_NEAR(back.y, p.y, 1e-2f);
    }

    world.find("/Eye")->setActive(false);
    // Without an active tagged camera, main falls back to an untagged one.
    EXPECT_EQ(&Camera::main(world)->object(), world.find("/Side")) << "inactive cameras do not count";
}

TEST_F(HeadlessDrawing, SceneSettingsAndGlobalTextures) {
    load(R"([{"name": "Env", "components": [
        {"type": "SceneRenderSettings", "fields": {"skybox": "tests/platform/render/data/sky.json", "fog": true,
            "fogMode": "Linear", "fogStartDistance": 5, "fogEndDistance": 40, "fogColor": [1, 0, 1, 1]}},
        {"type": "Camera", "fields": {"targetTexture": "normals", "globalTextureName": "_CameraNormalsTexture",
            "replacementTag": "Normals"}}]}])");
    const RenderSettings& s = renderSettings(world);
    EXPECT_TRUE(s.fog);
    EXPECT_EQ(s.fogEndDistance, 40);
    // Fatal, because the next line reads through the reference.
    ASSERT_TRUE(s.skybox.isLive());
    EXPECT_FLOAT_EQ(s.skybox->skyTop.b, 0.8f);
    EXPECT_TRUE(hasGlobalTexture(world, "_CameraNormalsTexture"));
    // The global name leads to the name of the camera's target texture, and both are known without
    // a frame having been drawn.
    EXPECT_EQ(globalTextureTarget(world, "_CameraNormalsTexture"), "normals");
    EXPECT_FALSE(hasGlobalTexture(world, "_CameraDepthTexture"));
    EXPECT_TRUE(at<Camera>("/Env").drawsNormals());
}

TEST(BuiltinMeshes, BlendShapeZeroSquashesEveryShape) {
    for (std::string_view name : {"box", "sphere", "cylinder", "capsule", "torus", "quad"}) {
        const MeshData m = builtinMesh(name, {});
        std::vector<Vec3> full;
        m.morphedPositions(100, full);
        float top = -1e9f, squashedTop = -1e9f;
        for (std::size_t i = 0; i < full.size(); ++i) {
            top = std::max(top, m.positions[i].y);
            squashedTop = std::max(squashedTop, full[i].y);
        }
        // Full weight halves the height about y = 0: a top at 0.5 comes down to 0.25.
        EXPECT_NEAR(squashedTop, top * 0.5f, 1e-5f) << name;
    }
    // The second parameter is the height, so corners lie at y = 2 or -2; abs makes it irrelevant
    // which of them comes first.
    EXPECT_NEAR(std::abs(builtinMesh("box", {2, 4, 6, 0}).positions[0].y) * 2, 4, 1e-5f) << "params size the box";
    // Called directly, an unknown name throws invalid_argument; through a scene the same name
    // surfaces as a DataError with file and field.
    EXPECT_THROW(builtinMesh("teapot", {}), std::invalid_argument);
}

}  // namespace
}  // namespace qf
