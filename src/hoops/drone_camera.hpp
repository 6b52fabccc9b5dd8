#pragma once
// Turns the camera about the vertical to face its target while keeping its own pitch, tilting
// up only as far as keeps a climbing target in view (under the roof it is about to touch).
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class DroneCamera : public Component {
public:
    Handle<SceneObject> target;
    float startX = 0;     ///< not used by the camera
    float lerpSpeed = 0;  ///< not used by the camera
    /// Degrees the target stays below the top of the view; 0 leaves the pitch as it is.
    float topMargin = 0;

    static void describe(Fields<DroneCamera>& f);
    void everyFrame() override;

    /// Shakes the view for `seconds` of real time, up to `degrees` either way, fading out.
    void Shake(float seconds, float degrees);

private:
    float pitch_ = 0;
    bool pitchKept_ = false;  // pitch_ holds the camera's own pitch
    float shakeLeft_ = 0;
    float shakeLength_ = 0;
    float shakeDegrees_ = 0;
};

}  // namespace qf
