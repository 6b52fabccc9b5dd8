/*
 * Hands the depth texture mode from the scene data to the camera on the same object, at creation
 * and again when a field is set, as whenFieldSet calls whenCreated.
 */
#include "feedback/camera_depth_texture_mode.hpp"

#include "platform/math/fmath.hpp"
#include "platform/math/quat.hpp"
#include "platform/math/random.hpp"
#include "platform/render/material.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/canvas.hpp"

namespace qf {

void CameraDepthTextureMode::describe(Fields<CameraDepthTextureMode>& f) {
    f.set("depthTextureMode", &CameraDepthTextureMode::depthTextureMode);
}

void CameraDepthTextureMode::whenCreated() {
    if (Camera* c = object().component<Camera>()) c->setDepthTextureMode(depthTextureMode);
}

}  // namespace qf
