#include "hoops/drone_camera.hpp"

#include "platform/math/quat.hpp"
#include "platform/scene/scene_object.hpp"

namespace qf {

void DroneCamera::describe(Fields<DroneCamera>& f) {
    f.set("target", &DroneCamera::target);
    f.set("startX", &DroneCamera::startX);
    f.set("lerpSpeed", &DroneCamera::lerpSpeed);
}

void DroneCamera::everyFrame() {
    const SceneObject* t = target.get();
    if (!t) return;
    const Quat look = Quat::lookRotation(t->position() - object().position(), Vec3::up());
    const Vec3 own = toEuler(object().rotation());
    const Vec3 wanted = toEuler(look);
    object().setRotation(Quat::fromEuler(own.x, wanted.y, wanted.z));
}

}  // namespace qf
