#pragma once
// A block of the multiplier runway: it pays out the first time the player's body touches it.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class RigidBody;
class WorldText;

class LevelEndingMultipl : public Component {
public:
    Handle<WorldText> text;  ///< shows "x" and the multiplier
    int multiPl = 0;
    LayerMask playerLayer;
    Handle<RigidBody> rb;                ///< the block's own body, frozen when it pays out
    Handle<SceneObject> lvlEndConfetti;  ///< shown where the player touched the block

    static void describe(Fields<LevelEndingMultipl>& f);
    void checkLoaded() const override;
    void collisionEntered(const Contact& contact) override;

    bool hit() const { return hit_; }

private:
    bool hit_ = false;
};

}  // namespace qf
