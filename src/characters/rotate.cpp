#include "characters/rotate.hpp"

#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void Rotate::describe(Fields<Rotate>& f) {
    f.set("directionVector", &Rotate::directionVector);
    f.set("speed", &Rotate::speed);
    f.set("fixOneAxis", &Rotate::fixOneAxis);
    f.set("optionTwo", &Rotate::optionTwo);
}

void Rotate::whenEnabled() { listen<&Rotate::Prepare>(world().events<GameManagerEvents>().OnPrepareLevel); }

void Rotate::everyPhysicsStep() {
    if (!gate_.open(world())) return;
    SceneObject& self = object();
    const float h = time().fixedDeltaTime;
    const float rate = static_cast<float>(speed);
    if (!fixOneAxis) {
        self.rotate(directionVector * (rate * h));
    } else if (optionTwo) {
        self.setLocalRotation(Quat::fromEuler(0, self.euler().y + h * rate, 0));
    } else {
        // The quaternion's y component read as degrees: this settles the yaw near zero rather
        // than spinning; kept as the mode's law, vertical axis only.
        self.setRotation(Quat::fromEuler(0, h * (self.rotation().y * rate), 0));
    }
}

}  // namespace qf
