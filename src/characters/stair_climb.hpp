#pragma once
// Lets a rigid-body character walk up low steps: where a ray from near the feet meets ground
// within reach and a ray from the highest climbable height does not, the body is lifted.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class RigidBody;

class StairClimb : public Component {
public:
    LayerMask groundLayer;             ///< layers whose colliders count as steps
    Handle<SceneObject> stepRayUpper;  ///< origin of the upper rays, at the highest climbable step
    Handle<SceneObject> stepRayLower;  ///< origin of the lower rays, just above the feet
    float stepHeight = 0.3f;           ///< lift per second while climbing
    float maxDist = 0;                 ///< reach of every ray

    static void describe(Fields<StairClimb>& f);
    void checkLoaded() const override;
    void whenCreated() override;
    void everyPhysicsStep() override;

    void stepClimb();
    /// Steps met since the scene started, for dumps.
    int climbs() const { return climbs_; }

private:
    Handle<RigidBody> rb_;
    int climbs_ = 0;
};

}  // namespace qf
