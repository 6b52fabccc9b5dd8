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
};

}  // namespace qf
