#pragma once
// Swings its object back and forth between two markers, read every frame so that moving
// markers drag the swing along. Touching a stop layer, or a won level, stops it for good.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class MoveBetweenPoints : public Component {
public:
    float moveSpeed = 1;  ///< phase per second: one swing takes 1 / moveSpeed seconds
    bool randomStart = false;
    Handle<SceneObject> leftBoundary;   ///< phase 0
    Handle<SceneObject> rightBoundary;  ///< phase 1
    LayerMask stopLayer;

    static void describe(Fields<MoveBetweenPoints>& f);

    void checkLoaded() const override;
    void whenEnabled() override;
    void beforeFirstFrame() override;
    void everyFrame() override;
    void collisionEntered(const Contact& contact) override;

    float phase() const { return t_; }

private:
    void LevelEnd();

    float t_ = 0;  // grows without bound; the swing is its ping-pong over 1
};

}  // namespace qf
