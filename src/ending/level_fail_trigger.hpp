#pragma once
// A trigger volume of the level: a fail zone ends the level for what enters it; otherwise it
// makes the entering object pulse, to draw the player's eye.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class GameManager;

class LevelFailTrigger : public Component {
public:
    bool fail = false;
    LayerMask collisionLayer;

    static void describe(Fields<LevelFailTrigger>& f);
    void beforeFirstFrame() override;
    void triggerEntered(const Contact& contact) override;

private:
    Handle<GameManager> game_;
    int reacted_ = 0;  // entries that failed the level or started a pulse, for dumps
};

}  // namespace qf
