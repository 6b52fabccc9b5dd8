#pragma once
// A cannon level's goal: every target knocked out (a target counts once its object is
// inactive) wins through the finish line; a turn ending with targets left after the allowed
// number of turns fails the level. Each target knocked out in play answers: a burst where it
// stood, a chime (with its haptic), the level's points and the player's coins for it.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class GameManager;
class Meta;
class ParticleEmitter;
class Text;

class TargetGoal : public Component {
public:
    std::vector<Handle<SceneObject>> targets;
    Handle<Meta> finish;      ///< its win plays when the last target goes
    int turns = 0;            ///< turns allowed; 0: the player's amountOfShots
    Handle<Text> turnsLabel;  ///< optional: shows the turns left
    int pointsPerTarget = 0;  ///< the level's score for each target; the best score follows it
    int coinsPerTarget = 0;   ///< coins paid for each target, kept with the player's progress
    Handle<Text> scoreLabel;  ///< optional: shows the level's points
    /// Optional burst template (a particle emitter); a copy per target plays where it falls.
    Handle<SceneObject> hitBurst;

    static void describe(Fields<TargetGoal>& f);

    void checkLoaded() const override;
    void whenEnabled() override;
    void beforeFirstFrame() override;
    void everyFrame() override;

    int targetsLeft() const;
    int turnsAllowed() const;
    int turnsUsed() const { return turnsUsed_; }
    int points() const { return points_; }

private:
    void TurnOver();
    void showTurns();
    void answerHits(GameManager& game);

    int turnsUsed_ = 0;
    int shownLeft_ = -1;
    int points_ = 0;
    int hits_ = 0;
    std::vector<char> standing_;  // each target as last seen
    std::vector<Handle<ParticleEmitter>> bursts_;
};

}  // namespace qf
