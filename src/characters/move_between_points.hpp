#pragma once
// Swings its object back and forth between two markers, read every frame so that moving
// markers drag the swing along. Touching a stop layer, or a won level, stops it for good.
#include "flow/play_gate.hpp"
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
    bool started() const { return gate_.started(); }

private:
    void LevelEnd();
    // A new attempt starts the swing where it started before.
    void Prepare();

    float t_ = 0;  // grows without bound; the swing is its ping-pong over 1
    float startT_ = 0;
    PlayGate gate_;
};

}  // namespace qf
