#pragma once
// Jitters a transform, normally the camera's, around its resting local position while
// shakeDuration is positive: for a quarter of a second on every level win, or whenever other
// code or scene data sets shakeDuration. At rest it leaves the transform to others.
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class CameraShake : public Component {
public:
    Handle<SceneObject> camTransform;  ///< what shakes; its own object when left empty
    float shakeDuration = 0;           ///< remaining shake time; shaking while above 0
    float shakeAmount = 0.005f;        ///< largest offset from rest, in local units
    float decreaseFactor = 1;          ///< seconds of shake used per second of game time

    static void describe(Fields<CameraShake>& f);

    void whenCreated() override;
    void whenEnabled() override;
    void everyFrame() override;

    void WinGoal();

private:
    Vec3 originalPos_{};
};

}  // namespace qf
