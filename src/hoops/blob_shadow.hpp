#pragma once
// A soft dark spot on the ground under a target, so a player can judge its height: cast
// along a chosen direction, it shrinks as the target climbs.
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class BlobShadow : public Component {
public:
    Handle<SceneObject> target;
    LayerMask groundLayer;  ///< what the shadow falls on
    /// Where the shadow falls from the target, in world axes; tilted forward it stays in a
    /// camera's view that looks down from behind.
    Vec3 direction{0, -1, 0};
    float maxHeight = 20;  ///< farther than this from the ground the shadow is gone
    float size = 1;        ///< the spot's scale with the target on the ground

    static void describe(Fields<BlobShadow>& f);
    void afterFrameUpdates() override;
};

}  // namespace qf
