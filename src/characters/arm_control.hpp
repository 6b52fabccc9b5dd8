#pragma once
// Slides the stretching arm's body sideways with a horizontal drag, within two x limits.
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Canvas;

class RigidBody;

class ArmControl : public Component {
public:
    float minLimit = 0;   ///< smallest x of the arm
    float maxLimit = 0;   ///< largest x of the arm
    float xMovement = 0;  ///< drag of the current frame: pixels, or units of `canvas` when set
    /// With a canvas the drag is read in its units, so a swipe reaches as far on every screen.
    Handle<Canvas> canvas;
    float damping = 10;  ///< drag pixels per frame per unit of sideways speed
    bool canMove = true;

    static void describe(Fields<ArmControl>& f);
    void checkLoaded() const override;
    void whenEnabled() override;
    void beforeFirstFrame() override;
    void everyFrame() override;
    void afterFrameUpdates() override;

    /// Back where the scene placed it, at rest, for a new attempt.
    void Prepare();

private:
    float GetInput();
    Handle<RigidBody> rb_;
    Vec3 startPosition_{};
};

}  // namespace qf
