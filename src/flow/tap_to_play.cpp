#include "flow/tap_to_play.hpp"

#include "flow/game_manager.hpp"
#include "platform/input/input_state.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/interface_system.hpp"

namespace qf {

void TapToPlay::describe(Fields<TapToPlay>& f) { f.state("game", &TapToPlay::game_); }

void TapToPlay::beforeFirstFrame() { game_ = world().instance<GameManager>(); }

void TapToPlay::everyFrame() {
    // Holding is enough: a finger already down when the menu appears starts the level too.
    const InputState& input = world().input();
    if (!input.pointerHeld()) return;
    raycastInterface(world(), input.pointerPosition(), hits_);
    if (hits_.empty()) return;
    // Anything in front of the area, even one of its own children, blocks the start.
    if (hits_.front().get() != &object()) return;
    if (GameManager* game = game_.get()) game->StartGame();
    object().setActive(false);
}

}  // namespace qf
