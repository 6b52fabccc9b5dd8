#include "shooting/target_goal.hpp"

#include "ending/meta.hpp"
#include "flow/game_manager.hpp"
#include "flow/player.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/text.hpp"
#include "shooting/border.hpp"

namespace qf {

void TargetGoal::describe(Fields<TargetGoal>& f) {
    f.set("targets", &TargetGoal::targets).nonEmpty();
    f.set("finish", &TargetGoal::finish);
    f.set("turns", &TargetGoal::turns).range(0, 1000);
    f.set("turnsLabel", &TargetGoal::turnsLabel);
    f.state("turnsUsed", &TargetGoal::turnsUsed_);
    f.state("targetsLeft", &TargetGoal::targetsLeft);
}

void TargetGoal::checkLoaded() const {
    requireEntries(targets, "targets");
    requireSet(finish, "finish");
}

// The turn is over once its volley is counted, half a second before the next one unlocks.
void TargetGoal::whenEnabled() { listen<&TargetGoal::TurnOver>(world().events<BorderEvents>().OnPrepareNextShot); }

void TargetGoal::beforeFirstFrame() { showTurns(); }

int TargetGoal::targetsLeft() const {
    int left = 0;
    for (const Handle<SceneObject>& t : targets)
        if (const SceneObject* o = t.get(); o && o->activeSelf()) ++left;
    return left;
}

int TargetGoal::turnsAllowed() const {
    if (turns > 0) return turns;
    const GameManager* game = world().instance<GameManager>();
    const Player* player = game ? game->player.get() : nullptr;
    return player ? player->amountOfShots : 1;
}

void TargetGoal::everyFrame() {
    showTurns();
    GameManager* game = world().instance<GameManager>();
    if (!game || game->gameOver || targetsLeft() > 0) return;
    if (Meta* line = finish.get()) line->WinAnimation();
}

void TargetGoal::TurnOver() {
    GameManager* game = world().instance<GameManager>();
    if (!game || game->gameOver) return;
    ++turnsUsed_;
    if (targetsLeft() > 0 && turnsUsed_ >= turnsAllowed()) game->LevelFinish(false);
}

void TargetGoal::showTurns() {
    Text* label = turnsLabel.get();
    const int left = std::max(0, turnsAllowed() - turnsUsed_);
    if (!label || left == shownLeft_) return;
    shownLeft_ = left;
    label->setInt(left);
}

}  // namespace qf
