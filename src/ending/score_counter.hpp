#pragma once
// The level's points, shown in the interface and handed to the game manager.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class GameManager;
class Text;

class ScoreCounter : public Component {
public:
    int score = 0;
    Handle<Text> scoreText;
    /// Extra-score displays, each with a Text; only the first is shown.
    std::vector<Handle<SceneObject>> extraScore;

    static void describe(Fields<ScoreCounter>& f);
    void checkLoaded() const override;
    void whenEnabled() override;
    void beforeFirstFrame() override;

    void AddScore(int m);
    /// Awards m times the number of awards so far in the level; `showTxt` changes nothing.
    void ExtraScore(int m, bool showTxt);
    void OnPrepareLevel();

private:
    void show();

    Handle<GameManager> game_;
    int nearMissMulti_ = 0;
};

}  // namespace qf
