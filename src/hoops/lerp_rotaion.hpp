#pragma once
// Smoothly copies another object's local rotation, angle by angle as plain numbers.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class LerpRotaion : public Component {
public:
    Handle<SceneObject> target;
    float lerpSpeed = 0;  ///< smoothing rate per second

    static void describe(Fields<LerpRotaion>& f);
    void everyFrame() override;
};

}  // namespace qf
