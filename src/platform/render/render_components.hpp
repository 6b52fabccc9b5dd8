#pragma once
// Scene components of drawing: cameras, mesh renderers, the light, sprites, skinned meshes,
// particle emitters, and the scene's render settings. All of them work headless; only the
// scene drawing touches GL.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/particles.hpp"
#include "platform/math/color.hpp"
#include "platform/math/mat4.hpp"
#include "platform/render/material.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"
#include "platform/ui/sprite.hpp"

namespace qf {

enum class CameraClear { Sky, SolidColour, DepthOnly, Nothing };
QF_ENUM_MEMBERS(CameraClear, {"Sky", CameraClear::Sky}, {"SolidColour", CameraClear::SolidColour},
                {"DepthOnly", CameraClear::DepthOnly}, {"Nothing", CameraClear::Nothing});

// What a camera produces besides its picture, for shaders to sample: None; Depth (the
// global "_CameraDepthTexture" while its objects are drawn); DepthNormals and MotionVectors
// also give the depth texture (normals come from a normals camera; motion is not drawn).
enum class DepthTextureMode { None, Depth, DepthNormals, MotionVectors };
QF_ENUM_MEMBERS(DepthTextureMode, {"None", DepthTextureMode::None}, {"Depth", DepthTextureMode::Depth},
                {"DepthNormals", DepthTextureMode::DepthNormals}, {"MotionVectors", DepthTextureMode::MotionVectors});

class Camera final : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in world units, when orthographic
    CameraClear clear = CameraClear::Sky;
    Color background{0.19f, 0.3f, 0.47f, 1};
    int depth = 0;  // drawing order: lower first
    LayerMask cullingMask = LayerMask::all();
    Vec4 viewport{0, 0, 1, 1};  // x, y, width, height as fractions of the target
    std::string targetTexture;  // name of an offscreen target; empty: the screen
    // Size of the offscreen target in pixels; 0 takes the screen's at the target's creation.
    int targetWidth = 0;
    int targetHeight = 0;
    std::string globalTextureName;  // when set, the target is published under this name
    bool depthTexture = false;      // asked to produce a depth texture (kept for shaders)
    bool normalsTexture = false;    // asked to produce depth and normals
    // With a replacement shader, every object is drawn with it when the object's material has
    // the same value of this tag ("RenderType": Opaque, Transparent, ...) and left out when not.
    // Without one, "Normals" (or "RenderType") draws opaque objects as view-space normals.
    std::string replacementTag;
    Handle<Shader> replacementShader;
    static void describe(Fields<Camera>& f);

    void whenEnabled() override;  // publishes the target under globalTextureName

    void setDepthTextureMode(DepthTextureMode mode);
    DepthTextureMode depthTextureMode() const;
    bool drawsNormals() const {
        return !replacementShader.get() && (replacementTag == "Normals" || replacementTag == "RenderType");
    }
    // Pixels the camera draws into: its target's (or the screen's) size times its viewport.
    Vec2 pixelSize(Vec2 screenSize) const;
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    // World to clip space for a screen size (the target size when drawing offscreen).
    Mat4 viewProjection(Vec2 screenSize) const;

    // Screen pixels (origin bottom-left) to a world ray, and world to screen.
    Vec3 screenToWorldDirection(Vec2 screen, Vec2 screenSize) const;
    Vec3 worldToScreenPoint(Vec3 world, Vec2 screenSize) const;  // z: distance in front
    // The active, enabled camera tagged "MainCamera" of the world, else the first
    // active, enabled one; nullptr when there is none.
    static Camera* main(const World& world);
};

class MeshRenderer : public Component {
public:
    std::string mesh = "box";     // box, sphere, cylinder, capsule, plane, torus, quad
    Vec4 meshParams{0, 0, 0, 0};  // see builtinMesh(); zeros keep the defaults
    std::vector<Handle<Material>> materials;
    bool castShadows = true;
    static void describe(Fields<MeshRenderer>& f);

    void checkLoaded() const override;  // the mesh is one of the built-in ones

    // The renderer's own material instance (made on first use from materials[0], or from a
    // plain white material when the list is empty).
    Material& material();
    // Every material of the renderer, its own instance where made; dead ones are nullptr.
    std::span<Material* const> materialList();
    Material* materialAt(std::size_t index);
    // What drawing uses for the first material: the instance when made, else the shared one.
    const Material* drawnMaterial() const;
    // The base colour drawn: the own instance's once made, else the shared material's.
    Color materialColour() const;

private:
    std::unique_ptr<Material> instance_;
    std::vector<Material*> list_;
};

class SkinnedMesh : public MeshRenderer {
public:
    float blendShapeWeight = 0;  // shape 0, from 0 to 100
    // Built-in meshes have one shape (0); other indices are ignored and read as 0.
    void setBlendShapeWeight(int index, float weight);
    float getBlendShapeWeight(int index) const;
    static void describe(Fields<SkinnedMesh>& f);
};

class SpriteRenderer : public Component {
public:
    Color color = Color::white();
    SpriteRef sprite{"square"};  // a sprite asset, or square, circle, rounded, dot, or a PNG file
    Vec2 size{1, 1};
    bool facesCamera = false;  // turned towards the main camera, else lying in the object's XY plane
    static void describe(Fields<SpriteRenderer>& f);
};

class DirectionalLight : public Component {
public:
    Color color = Color::white();
    float intensity = 1;
    Color ambient{0.55f, 0.58f, 0.65f, 1};
    static void describe(Fields<DirectionalLight>& f);
};

enum class FogMode { Linear, Exponential, ExponentialSquared };
QF_ENUM_MEMBERS(FogMode, {"Linear", FogMode::Linear}, {"Exponential", FogMode::Exponential},
                {"ExponentialSquared", FogMode::ExponentialSquared});

// The scene's global render settings. Scenes set their starting values through a
// SceneRenderSettings component; game code changes them through renderSettings(world()).
// The drawing has linear fog only: every mode uses the start and end distances.
struct RenderSettings {
    Handle<Material> skybox;
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    float fogStartDistance = 0;
    float fogEndDistance = 300;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
};
// The running session's settings.
RenderSettings& renderSettings(World& world);

class SceneRenderSettings : public Component {
public:
    Handle<Material> skybox;
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    float fogStartDistance = 0;
    float fogEndDistance = 300;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    void whenCreated() override;  // applies these to renderSettings(world())
    static void describe(Fields<SceneRenderSettings>& f);
};

QF_ENUM_MEMBERS(EmitShape, {"Point", EmitShape::Point}, {"Sphere", EmitShape::Sphere}, {"Cone", EmitShape::Cone});

// Where an emitter's particles live: World leaves them where they were emitted; Local keeps
// them in the emitter's own space, so they move with it.
enum class SimulationSpace { World, Local };
QF_ENUM_MEMBERS(SimulationSpace, {"World", SimulationSpace::World}, {"Local", SimulationSpace::Local});

// How particles are drawn: Billboard faces the camera with the particle's width and height;
// Stretched is a segment of the particle's length along its direction of travel (the
// emitter's forward axis while it does not move), turned about that axis to face the camera.
enum class ParticleRenderMode { Billboard, Stretched };
QF_ENUM_MEMBERS(ParticleRenderMode, {"Billboard", ParticleRenderMode::Billboard},
                {"Stretched", ParticleRenderMode::Stretched});

// A particle emitter on a scene object; simulated every frame, drawn by the scene drawing.
// Its scene-set fields are those of its burst definition, under flat names, and how it is drawn.
class ParticleEmitter final : public Component {
public:
    ParticleBurstDef burst;
    bool playOnStart = false;
    bool additive = false;
    SimulationSpace simulationSpace = SimulationSpace::World;
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    float segmentWidth = 0;     // Stretched: the drawn width when above 0, else the particle's
    Handle<Material> material;  // drawn with its shader; none: soft dots
    static void describe(Fields<ParticleEmitter>& f);

    // The emitter's own material instance, made on first use from `material` (else a plain one).
    Material& ownMaterial();
    // What drawing uses: the own instance when made, else the shared material (or nullptr).
    const Material* drawnMaterial() const;

    // Rebuilds the simulation from the fields, dropping live particles; whenCreated does it,
    // and code that changes the fields afterwards calls it. Throws DataError naming the
    // object for fields out of range.
    void configure();
    // What the simulation runs: `burst` as it was at the last configure.
    const ParticleBurstDef& definition() const { return sim_ ? sim_->definition() : burst; }

    void play();
    void stop();
    bool isPlaying() const;
    int particleCount() const { return static_cast<int>(particles().size()); }
    // Replaces the current particles (position, size per axis, colour).
    void setParticles(std::span<const Particle> particles);
    std::span<const Particle> particles() const;

    void checkLoaded() const override;  // ranges with min <= max, and the like
    void whenLoaded() override;
    void whenCreated() override;
    void beforeFirstFrame() override;
    void everyFrame() override;

private:
    std::unique_ptr<ParticleEmitterSim> sim_;
    std::unique_ptr<Material> instance_;
};

// Global shader textures: a name such as "_CameraNormalsTexture" standing for a camera's
// offscreen target. One table per session, as shader globals are per context.
void publishGlobalTexture(World& world, std::string_view globalName, std::string_view targetName);
bool hasGlobalTexture(World& world, std::string_view name);
// The target a global texture stands for; empty when none is published under the name.
std::string_view globalTextureTarget(World& world, std::string_view name);

// Registers the drawing components and the material asset, and gives the interface its
// camera projector; safe to call again.
void registerRenderTypes();

}  // namespace qf
