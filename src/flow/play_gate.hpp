#pragma once
// Holds a mover still until the level it belongs to is being played, so a level plays the
// same whatever time was spent on the menu. Once play has started it stays open through the
// level's end pages; a new preparation closes it again.
#include "flow/game_manager.hpp"
#include "platform/scene/world.hpp"

namespace qf {

class PlayGate {
public:
    /// Open from the first frame of play on. Without a game manager there is no menu to wait for.
    bool open(const World& world) {
        if (!started_) {
            const GameManager* game = world.instance<GameManager>();
            started_ = !game || !game->gameOver;
        }
        return started_;
    }
    void close() { started_ = false; }
    bool started() const { return started_; }

private:
    bool started_ = false;
};

}  // namespace qf
