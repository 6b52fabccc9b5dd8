/*
 * Polls a list of scene objects once a frame and turns each one's disappearance into a single
 * payout, then decides whether the level is won or lost. beforeFirstFrame sets up standing_ and
 * bursts_ with the same indexes as targets, and answerHits relies on that match. Winning is
 * noticed in everyFrame, while losing is decided in TurnOver, which runs on the border's event.
 * Both stop at gameOver, so a settled level takes no more hits or turns.
 */
#include "shooting/target_goal.hpp"

#include "ending/meta.hpp"
#include "feedback/sound_manager.hpp"
#include "flow/game_manager.hpp"
#include "flow/player.hpp"
#include "platform/math/numeric.hpp"
#include "platform/render/render_components.hpp"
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
    f.set("pointsPerTarget", &TargetGoal::pointsPerTarget).atLeast(0);
    f.set("coinsPerTarget", &TargetGoal::coinsPerTarget).atLeast(0);
    f.set("scoreLabel", &TargetGoal::scoreLabel);
    f.set("hitBurst", &TargetGoal::hitBurst);
    f.state("points", &TargetGoal::points_);
    f.state("hits", &TargetGoal::hits_);
    f.state("turnsUsed", &TargetGoal::turnsUsed_);
    f.state("targetsLeft", &TargetGoal::targetsLeft);
}

void TargetGoal::checkLoaded() const {
    requireEntries(targets, "targets");
    requireSet(finish, "finish");
    // The burst may be left unset, but one that is set needs the emitter, because beforeFirstFrame
    // takes that component from every copy.
    if (const SceneObject* burst = hitBurst.get(); burst && !burst->component<ParticleEmitter>())
        throw DataError("fields.hitBurst: must carry a ParticleEmitter");
}

// The turn is over once its volley is counted, half a second before the next one unlocks.
void TargetGoal::whenEnabled() { listen<&TargetGoal::TurnOver>(world().events<BorderEvents>().OnPrepareNextShot); }

void TargetGoal::beforeFirstFrame() {
    // 1 means not yet paid for; answerHits clears the entry when it pays.
    standing_.assign(targets.size(), 1);
    // One burst per target, made before play, so that hits close together each get their own.
    bursts_.clear();
    if (SceneObject* burst = hitBurst.get())
        for (std::size_t i = 0; i < targets.size(); ++i) {
            SceneObject& copy = world().copy(*burst, burst->parent());
            // Each copy is switched on explicitly, so the template itself may sit inactive in the
            // scene.
            copy.setActive(true);
            bursts_.push_back(copy.component<ParticleEmitter>());
        }
    // A new level starts from no points, whatever the last attempt scored.
    if (GameManager* game = world().instance<GameManager>()) game->SetScore(0);
    if (Text* label = scoreLabel.get()) label->setInt(0);
    showTurns();
}

void TargetGoal::answerHits(GameManager& game) {
    for (std::size_t i = 0; i < targets.size() && i < standing_.size(); ++i) {
        const SceneObject* target = targets[i].get();
        const bool up = target && target->activeSelf();
        // Skips targets still up and those already paid. Nothing sets the flag back during play,
        // so a target that is switched on again and falls a second time earns nothing more.
        if (up || !standing_[i]) continue;
        standing_[i] = 0;
        ++hits_;
        if (i < bursts_.size())
            if (ParticleEmitter* burst = bursts_[i].get()) {
                // The burst rises from where the target's face stood, above its base.
                burst->object().setPosition(target ? target->position() + Vec3{0, 0.9f, 0} : Vec3{});
                burst->play();
            }
        if (SoundManager* sounds = world().instance<SoundManager>()) sounds->MultiplySound();
        points_ = wrappingAdd(points_, pointsPerTarget);
        // SetScore takes the running total, whereas OnCoinCollect takes this target's share: with
        // 50 points and 2 coins per target, the third hit sends 150 and 2.
        game.SetScore(points_);
        if (Text* label = scoreLabel.get()) label->setInt(points_);
        if (coinsPerTarget > 0) game.OnCoinCollect(coinsPerTarget);
    }
}

int TargetGoal::targetsLeft() const {
    int left = 0;
    // An empty handle counts as gone, in agreement with answerHits.
    for (const Handle<SceneObject>& t : targets)
        if (const SceneObject* o = t.get(); o && o->activeSelf()) ++left;
    return left;
}

int TargetGoal::turnsAllowed() const {
    if (turns > 0) return turns;
    const GameManager* game = world().instance<GameManager>();
    const Player* player = game ? game->player.get() : nullptr;
    // Without a game manager or a player to ask, one turn is allowed.
    return player ? player->amountOfShots : 1;
}

void TargetGoal::everyFrame() {
    showTurns();
    GameManager* game = world().instance<GameManager>();
    if (!game || game->gameOver) return;
    // Hits are answered before the win check, so the last target's points and coins are in before
    // WinAnimation is called.
    answerHits(*game);
    if (targetsLeft() > 0) return;
    if (Meta* line = finish.get()) line->WinAnimation();
}

void TargetGoal::TurnOver() {
    GameManager* game = world().instance<GameManager>();
    if (!game || game->gameOver) return;
    ++turnsUsed_;
    // The turn is counted before the comparison: with 3 allowed, the third call fails the level if
    // a target still stands. Clearing the last target on the final turn does not fail it.
    if (targetsLeft() > 0 && turnsUsed_ >= turnsAllowed()) game->LevelFinish(false);
}

void TargetGoal::showTurns() {
    Text* label = turnsLabel.get();
    // Clamped at zero, so the value never equals the initial -1 of shownLeft_ and the first call
    // with a label always writes it.
    const int left = std::max(0, turnsAllowed() - turnsUsed_);
    if (!label || left == shownLeft_) return;
    shownLeft_ = left;
    label->setInt(left);
}

}  // namespace qf
