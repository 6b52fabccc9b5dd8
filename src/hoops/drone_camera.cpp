#include "hoops/drone_camera.hpp"

#include <algorithm>
#include <cmath>

#include "platform/math/fmath.hpp"
#include "platform/math/quat.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"

namespace qf {

void DroneCamera::describe(Fields<DroneCamera>& f) {
    f.set("target", &DroneCamera::target);
    f.set("startX", &DroneCamera::startX);
    f.set("lerpSpeed", &DroneCamera::lerpSpeed);
    f.set("topMargin", &DroneCamera::topMargin).atLeast(0);
    f.state("shakeLeft", &DroneCamera::shakeLeft_);
}

void DroneCamera::Shake(float seconds, float degrees) {
    shakeLeft_ = shakeLength_ = seconds;
    shakeDegrees_ = degrees;
}

void DroneCamera::everyFrame() {
    const SceneObject* t = target.get();
    if (!t) return;
    const Quat look = Quat::lookRotation(t->position() - object().position(), Vec3::up());
    // Angles from the rotation come in [0, 360); the comparison below wants them signed.
    const auto signedDegrees = [](float d) { return d >= 180 ? d - 360 : d; };
    if (!pitchKept_) {
        pitch_ = signedDegrees(eulerX(object().rotation()));
        pitchKept_ = true;
    }
    float pitch = pitch_;
    if (topMargin > 0)
        if (const Camera* camera = object().component<Camera>()) {
            // Pitch is positive looking down: the target's own pitch from here, less half the
            // view and the margin, is the most the camera may look down and keep it in sight.
            const float most = signedDegrees(eulerX(look)) + camera->fieldOfView * 0.5f - topMargin;
            pitch = std::min(pitch, most);
        }
    const Vec3 wanted = eulerYZ(look);
    float yaw = wanted.y;
    float roll = wanted.z;
    if (shakeLeft_ > 0) {
        // Only yaw and roll shake: the turn step rebuilds both from the target every frame,
        // while the pitch is kept from frame to frame and would drift.
        const float fade = shakeLeft_ / shakeLength_;
        const float phase = 60.0f * shakeLeft_;
        yaw += shakeDegrees_ * fade * qf::sin(phase);
        roll += shakeDegrees_ * fade * qf::sin(1.7f * phase + 1.0f);
        shakeLeft_ -= time().unscaledDeltaTime;
    }
    object().setRotation(Quat::fromEuler(pitch, yaw, roll));
}

}  // namespace qf
