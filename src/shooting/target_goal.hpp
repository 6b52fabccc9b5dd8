#pragma once
// A cannon level's goal: every target knocked out (a target counts once its object is
// inactive) wins through the finish line; a turn ending with targets left after the allowed
// number of turns fails the level.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class GameManager;
class Meta;
class Text;

class TargetGoal : public Component {
public:
    std::vector<Handle<SceneObject>> targets;
    Handle<Meta> finish;      ///< its win plays when the last target goes
    int turns = 0;            ///< turns allowed; 0: the player's amountOfShots
    Handle<Text> turnsLabel;  ///< optional: shows the turns left

    static void describe(Fields<TargetGoal>& f);

    void checkLoaded() const override;
    void whenEnabled() override;
    void beforeFirstFrame() override;
    void everyFrame() override;

    int targetsLeft() const;
    int turnsAllowed() const;
    int turnsUsed() const { return turnsUsed_; }

private:
    void TurnOver();
    void showTurns();

    int turnsUsed_ = 0;
    int shownLeft_ = -1;
};

}  // namespace qf
