#pragma once
// Small components of cameras and water surfaces, each working on its own from creation:
// turning towards a target, bobbing on water, asking a camera for its depth texture, and a
// second camera that draws the scene's normals into the global "_CameraNormalsTexture".
#include <string>

#include "platform/math/vec.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Shader;

// Turns its object smoothly to face a target.
class LookAtTarget : public Component {
public:
    Handle<SceneObject> target;
    float lerpSpeed = 0;      ///< turning rate per second
    float maxDistance = 0.01f;  ///< degrees: no turning while the remaining angle is at most this
    Vec3 offset{};            ///< kept for scene data; the turning does not use it

    static void describe(Fields<LookAtTarget>& f);
    void everyFrame() override;
};

// Moves its object up and down by a step each frame, so the bob's size follows the frame rate.
class WaterBob : public Component {
public:
    static void describe(Fields<WaterBob>& f);
    void whenCreated() override;  // a phase of its own, from the game's random generator
    void everyFrame() override;

private:
    float height = 0.1f;  // step size
    float period = 1;     // radians per second
    float offset = 0;     // phase, seconds
};

// Sets what the camera on the same object produces besides its picture.
class CameraDepthTextureMode : public Component {
public:
    static void describe(Fields<CameraDepthTextureMode>& f);
    void whenCreated() override;
    void whenFieldSet() override { whenCreated(); }

private:
    DepthTextureMode depthTextureMode = DepthTextureMode::None;
};

// Adds a child camera that draws, one step before the camera on the same object, the
// scene's normals with a replacement shader into a target published to every shader as
// "_CameraNormalsTexture".
class NormalsReplacementShader : public Component {
public:
    static constexpr const char* kGlobalName = "_CameraNormalsTexture";
    static void describe(Fields<NormalsReplacementShader>& f);
    void beforeFirstFrame() override;

private:
    Handle<Shader> normalsShader;
    std::string renderTexture;  // the target's name, made with the size the camera had at start-up
    Handle<Camera> camera;      // the normals camera
};

}  // namespace qf
