#pragma once
// Turns its object smoothly towards a target.
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class LookAtTarget : public Component {
public:
    Handle<SceneObject> target;
    float lerpSpeed = 0;        ///< turning rate per second
    float maxDistance = 0.01f;  ///< degrees: no turning while the remaining angle is at most this
    Vec3 offset{};              ///< kept for scene data; the turning does not use it

    static void describe(Fields<LookAtTarget>& f);
    void everyFrame() override;
};

}  // namespace qf
