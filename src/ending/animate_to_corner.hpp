#pragma once
// One reward diamond: hidden for half a second, it pops up, drifts to a random spot around its
// parent's origin, waits, then flies to the coin counter and credits one coin on arrival.
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class AnimateToCorner : public Component {
public:
    Handle<SceneObject> meter;  ///< the coin counter the diamond flies to

    static void describe(Fields<AnimateToCorner>& f);
    void checkLoaded() const override;
    void whenEnabled() override;

    Routine DiamondAnimation();
    /// Leaving the page: a diamond still on its way pays at once.
    void Settle();

private:
    void arrive();

    bool pending_ = false;  // shown and not yet paid
    Vec2 spread_;
    int speed_ = 0;
    int step_ = 0;
};

}  // namespace qf
