#pragma once
// Turns the camera about the vertical to face its target while keeping its own pitch.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class DroneCamera : public Component {
public:
    Handle<SceneObject> target;
    float startX = 0;     ///< not used by the camera
    float lerpSpeed = 0;  ///< not used by the camera

    static void describe(Fields<DroneCamera>& f);
    void everyFrame() override;

    /// Shakes the view for `seconds` of real time, up to `degrees` either way, fading out.
    void Shake(float seconds, float degrees);

private:
    float shakeLeft_ = 0;
    float shakeLength_ = 0;
    float shakeDegrees_ = 0;
};

}  // namespace qf
