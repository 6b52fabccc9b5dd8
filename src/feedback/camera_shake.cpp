/*
 * Shakes a transform by giving it a new random offset from a stored rest position in each frame
 * while shakeDuration is above zero. whenEnabled stores the rest position and listens for the
 * level win; WinGoal stores it afresh and sets the time, which everyFrame counts down.
 */
#include "feedback/camera_shake.hpp"

#include "flow/game_manager.hpp"
#include "platform/math/random.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/services.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void CameraShake::describe(Fields<CameraShake>& f) {
    f.set("camTransform", &CameraShake::camTransform);
    f.set("shakeDuration", &CameraShake::shakeDuration);
    f.set("shakeAmount", &CameraShake::shakeAmount).atLeast(0);
    f.set("decreaseFactor", &CameraShake::decreaseFactor).positive();
    f.state("originalPos", &CameraShake::originalPos_);
    f.operation("WinGoal", &CameraShake::WinGoal);
}

void CameraShake::whenCreated() {
    if (!camTransform.isLive()) camTransform = &object();
}

void CameraShake::whenEnabled() {
    if (const SceneObject* t = camTransform.get()) originalPos_ = t->localPosition();
    listen<&CameraShake::WinGoal>(world().events<GameManagerEvents>().OnLevelWin);
}

void CameraShake::WinGoal() {
    // Around where the camera stands now, which may be far from where it was enabled.
    if (const SceneObject* t = camTransform.get()) originalPos_ = t->localPosition();
    shakeDuration = 0.25f;
}

void CameraShake::everyFrame() {
    SceneObject* t = camTransform.get();
    if (shakeDuration > 0) {
        // Every frame starts again from rest, so the offset never builds up.
        if (t) t->setLocalPosition(originalPos_ + gameRandom(world()).insideUnitSphere() * shakeAmount);
        // With decreaseFactor 2 the 0.25 set by a win lasts an eighth of a second.
        shakeDuration -= time().deltaTime * decreaseFactor;
    } else if (shakeDuration < 0) {
        // The countdown has passed zero: the transform goes back to rest once, and at exactly 0
        // neither branch touches it again.
        shakeDuration = 0;
        if (t) t->setLocalPosition(originalPos_);
    }
}

}  // namespace qf
