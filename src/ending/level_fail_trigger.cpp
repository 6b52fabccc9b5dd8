#include "ending/level_fail_trigger.hpp"

#include "feedback/btn_pulse.hpp"
#include "flow/crashable.hpp"
#include "flow/game_manager.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void LevelFailTrigger::describe(Fields<LevelFailTrigger>& f) {
    f.set("fail", &LevelFailTrigger::fail);
    f.set("collisionLayer", &LevelFailTrigger::collisionLayer);
    f.state("game", &LevelFailTrigger::game_);
    f.state("reacted", &LevelFailTrigger::reacted_);
}

void LevelFailTrigger::beforeFirstFrame() { game_ = world().instance<GameManager>(); }

void LevelFailTrigger::triggerEntered(const Contact& contact) {
    SceneObject* other = contact.otherObject.get();
    if (!other || !collisionLayer.contains(other->layer())) return;
    GameManager* game = game_.get();
    if (!game || game->gameOver) return;
    ++reacted_;
    if (fail) {
        // A body that plays out its crash loses when that ends, as on the ground.
        if (Crashable* body = other->component<Crashable>(); body && body->Crash()) return;
        return game->LevelFinish(false);
    }
    // An object of these layers without a pulse is left as it is.
    if (BtnPulse* pulse = other->component<BtnPulse>()) pulse->setEnabled(true);
}

}  // namespace qf
