#pragma once
// Keeps the camera at a fixed offset from a moving target, easing towards it, with its own
// rotation untouched. While the target is hidden (the ragdoll took the runner's place) it holds
// still, so the fall stays in view; a level preparation puts it straight back on the target.
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class FollowCamera : public Component {
public:
    Handle<SceneObject> target;
    Vec3 offset;          ///< world-space place of the camera relative to the target
    float smoothing = 6;  ///< how fast it catches up, per second; 0 snaps every frame

    static void describe(Fields<FollowCamera>& f);
    void checkLoaded() const override;
    void whenEnabled() override;
    void afterFrameUpdates() override;

    void Snap();

private:
    bool snap_ = true;
};

}  // namespace qf
