#pragma once
// Scene components of drawing: cameras, mesh renderers, the light, sprites, skinned meshes,
// particle emitters, and the scene's render settings.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/anim/particles.hpp"
#include "platform/math/color.hpp"
#include "platform/render/material.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

enum class CameraClear { Sky, SolidColour, DepthOnly, Nothing };

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    CameraClear clear = CameraClear::Sky;
    Color background{0.19f, 0.3f, 0.47f, 1};
    int depth = 0;                   // drawing order: lower first
    std::string targetTexture;       // name of an offscreen target; empty: the screen
    std::string globalTextureName;   // when set, the target is bound globally under this name
    bool depthTexture = false;
    bool normalsTexture = false;
    std::string replacementTag;      // "Normals": draws view-space normals
    static void describe(Fields<Camera>& f);

    // Screen pixels (origin bottom-left) to a world ray, and world to screen.
    Vec3 screenToWorldDirection(Vec2 screen, Vec2 screenSize) const;
    Vec3 worldToScreenPoint(Vec3 world, Vec2 screenSize) const;  // z: distance in front
    static Camera* main();  // the enabled camera tagged "MainCamera", else the first enabled one
};

class MeshRenderer : public Component {
public:
    std::string mesh = "box";  // box, sphere, cylinder, capsule, plane, torus, quad
    Vec4 meshParams{0, 0, 0, 0};   // torus: major, minor radius
    std::vector<Handle<Material>> materials;
    bool castShadows = true;
    static void describe(Fields<MeshRenderer>& f);

    // The renderer's own material instance (made on first use from materials[0]).
    Material& material();
    // Every material of the renderer, its own instances where made.
    std::span<Material* const> materialList();
    Material* materialAt(std::size_t index);

private:
    std::vector<std::unique_ptr<Material>> instances_;
    std::vector<Material*> list_;
};

class SkinnedMesh : public MeshRenderer {
public:
    float blendShapeWeight = 0;  // shape 0, from 0 to 100
    void setBlendShapeWeight(int index, float weight);
    float getBlendShapeWeight(int index) const;
    static void describe(Fields<SkinnedMesh>& f);
};

class SpriteRenderer : public Component {
public:
    Color color = Color::white();
    std::string sprite = "square";  // square, circle, rounded, dot, or a PNG file
    Vec2 size{1, 1};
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

// The scene's global render settings. Scenes set their starting values through a
// SceneRenderSettings component; game code changes them through renderSettings().
struct RenderSettings {
    Handle<Material> skybox;
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    float fogStartDistance = 0;
    float fogEndDistance = 300;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
};
RenderSettings& renderSettings();

class SceneRenderSettings : public Component {
public:
    Handle<Material> skybox;
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    float fogStartDistance = 0;
    float fogEndDistance = 300;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    void whenCreated() override;  // applies these to renderSettings()
    static void describe(Fields<SceneRenderSettings>& f);
};

// A particle emitter on a scene object; simulated every frame, drawn by the renderer.
class ParticleEmitter : public Component {
public:
    ParticleBurstDef burst;  // scene data: the "burst" fields (count, lifetime, speed, size, colours, ...)
    bool playOnStart = false;
    bool additive = false;
    static void describe(Fields<ParticleEmitter>& f);

    void play();
    void stop();
    bool isPlaying() const;
    // Replaces the current particles (position, size per axis, colour).
    void setParticles(std::span<const Particle> particles);
    std::span<const Particle> particles() const;

    void beforeFirstFrame() override;
    void everyFrame() override;

private:
    std::unique_ptr<ParticleEmitterSim> sim_;
};

// Names of the global shader textures cameras publish, e.g. "_CameraNormalsTexture".
bool hasGlobalTexture(std::string_view name);

void registerRenderTypes();

}  // namespace qf
