#pragma once
// Holds a mover still until the level it belongs to is being played, so a level plays the
// same whatever time was spent on the menu. Once play has started it stays open through the
// level's end pages; a new preparation closes it again.
#include "flow/game_manager.hpp"

namespace qf {

class PlayGate {
public:
    /// Open from the first frame of play on. Without a game manager there is no menu to wait for.
    bool open() {
        if (!started_) {
            const GameManager* game = GameManager::Instance.get();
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
