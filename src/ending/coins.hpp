#pragma once
// What a level pays while it is played: coins picked up by the player's body (with pooled
// bursts), the marker coins may carry, and the level's points.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class GameManager;
class ParticleEmitter;
class Text;

class CoinsCollect : public Component {
public:
    LayerMask coinsLayer;
    Handle<ParticleEmitter> collectPs;  ///< template of the pick-up burst
    /// The burst copies in turn; the front is at collectNext.
    std::vector<Handle<ParticleEmitter>> collectPool;

    static void describe(Fields<CoinsCollect>& f);
    void checkLoaded() const override;
    void beforeFirstFrame() override;
    void triggerEntered(const Contact& contact) override;

private:
    static constexpr int kPoolSize = 3;
    int collectNext_ = 0;  // front of the ring that stands in for the queue
    Handle<GameManager> game_;
};

/// Marks a coin object; coins are recognised by their layer, not by this.
class Coin : public Component {
public:
    static void describe(Fields<Coin>&) {}
};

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
