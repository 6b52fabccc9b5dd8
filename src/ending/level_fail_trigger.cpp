#include "ending/level_fail_trigger.hpp"

#include "flow/game_manager.hpp"
#include "platform/scene/scene_object.hpp"

namespace qf {

void LevelFailTrigger::describe(Fields<LevelFailTrigger>& f) {
    f.set("fail", &LevelFailTrigger::fail);
    f.set("collisionLayer", &LevelFailTrigger::collisionLayer);
    f.state("game", &LevelFailTrigger::game_);
}

void LevelFailTrigger::beforeFirstFrame() { game_ = GameManager::Instance; }

void LevelFailTrigger::triggerEntered(const Contact& contact) {
    SceneObject* other = contact.otherObject.get();
    if (!other || !collisionLayer.contains(other->layer())) return;
    GameManager* game = game_.get();
    if (!game || game->gameOver) return;
    if (fail) return game->LevelFinish(false);
    // The pulse belongs to the feedback buttons; found by its registered name, and an object
    // without one is left as it is.
    for (const auto& c : other->components())
        if (c->typeName() == "BtnPulse") return c->setEnabled(true);
}

}  // namespace qf
