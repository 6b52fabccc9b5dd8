/*
 * Gives four independent components their behaviour. Two work per frame: one turns an object part
 * of the way towards its target, the other shifts an object vertically along a sine of game time.
 * The other two set up a camera once: one passes a depth texture mode to the camera on its object
 * at creation, the other builds a child camera before the first frame, first as a copy of the main
 * camera's settings and then changed into a normals pass.
 */
#include "feedback/camera_effects.hpp"

#include <algorithm>

#include "platform/math/fmath.hpp"
#include "platform/math/quat.hpp"
#include "platform/math/random.hpp"
#include "platform/render/material.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/canvas.hpp"

namespace qf {

void LookAtTarget::describe(Fields<LookAtTarget>& f) {
    f.set("target", &LookAtTarget::target);
    f.set("lerpSpeed", &LookAtTarget::lerpSpeed).atLeast(0);
    f.set("maxDistance", &LookAtTarget::maxDistance).atLeast(0);
    f.set("offset", &LookAtTarget::offset);
}

void LookAtTarget::everyFrame() {
    const SceneObject* t = target.get();
    if (!t) return;
    const Vec3 to = t->position() - object().position();
    // A target on the object itself gives no direction to face.
    if (sqrLength(to) < 1e-12f) return;
    // The share of the angle turned per frame is deltaTime * lerpSpeed: at speed 5 and 0.02 s it
    // is a tenth, so the turn slows as it nears the target. The clamp keeps a long frame from
    // turning past it.
    const Quat facing = Quat::lookRotation(normalized(to), Vec3::up());
    const Quat current = object().rotation();
    if (angleBetween(current, facing) > maxDistance)
        object().setRotation(nlerp(current, facing, std::clamp(time().deltaTime * lerpSpeed, 0.0f, 1.0f)));
}

void WaterBob::describe(Fields<WaterBob>& f) {
    f.set("height", &WaterBob::height);
    f.set("period", &WaterBob::period);
    f.state("offset", &WaterBob::offset);
}

// Maps a random number from 0 to 1 onto a shift between 1 and -1, so that objects created together
// do not bob in step.
void WaterBob::whenCreated() { offset = 1.0f - 2.0f * gameRandom().range(0.0f, 1.0f); }

void WaterBob::everyFrame() {
    const float phase = (static_cast<float>(time().time) + offset) * period;
    // Moves from the current height, so no rest height is stored and vertical movement from
    // elsewhere is kept.
    object().translateWorld({0, -height * qf::sin(phase), 0});
}

void CameraDepthTextureMode::describe(Fields<CameraDepthTextureMode>& f) {
    f.set("depthTextureMode", &CameraDepthTextureMode::depthTextureMode);
}

void CameraDepthTextureMode::whenCreated() {
    if (Camera* c = object().component<Camera>()) c->setDepthTextureMode(depthTextureMode);
}

void NormalsReplacementShader::describe(Fields<NormalsReplacementShader>& f) {
    f.set("normalsShader", &NormalsReplacementShader::normalsShader);
    f.state("renderTexture", &NormalsReplacementShader::renderTexture);
    f.state("camera", &NormalsReplacementShader::camera);
}

void NormalsReplacementShader::beforeFirstFrame() {
    const Camera* main = object().component<Camera>();
    if (!main) return;
    const Vec2 pixels = main->pixelSize(Canvas::screenSize());
    renderTexture = kGlobalName;

    SceneObject& child = world().createObject("Normals camera");
    Camera& normals = world().addComponent<Camera>(child);
    // Every setting of the main camera, then what makes it the normals pass.
    for (const FieldInfo& field : main->type().fields)
        if (field.sceneSet) field.kind->copy(field.access(normals), field.access(const_cast<Camera&>(*main)));
    // As a child with no local offset or rotation, the normals camera follows the main camera and
    // sees from the same place.
    child.setParent(&object(), false);
    child.setLocalPosition({});
    child.setLocalRotation({});
    child.setTag("");
    normals.targetTexture = renderTexture;
    normals.targetWidth = std::max(1, static_cast<int>(pixels.x));
    normals.targetHeight = std::max(1, static_cast<int>(pixels.y));
    // Must come after the copy above, which can bring over a partial viewport; the target is sized
    // to the main camera's pixels, so the whole of it is drawn.
    normals.viewport = {0, 0, 1, 1};
    normals.globalTextureName = kGlobalName;
    normals.replacementShader = normalsShader;
    normals.replacementTag = "RenderType";
    normals.clear = CameraClear::SolidColour;
    normals.background = {0.5f, 0.5f, 0.0f, 1};  // where nothing is drawn: a normal facing the camera
    normals.setDepthTextureMode(DepthTextureMode::None);
    // The lower depth puts this camera before the main one, so the normals are drawn by the time
    // the main camera's shaders read them.
    normals.depth = main->depth - 1;
    publishGlobalTexture(kGlobalName, renderTexture);
    camera = &normals;
}

}  // namespace qf
