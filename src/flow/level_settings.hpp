#pragma once
// Per-level difficulty statistics and the run of consecutive wins and failures in the
// current scene, kept from the manager's level outcome events.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Player;

/// The world's instance (World::instance) is the most recently created one.
class LevelSettings : public Component {
public:
    /// When true, the statistics stay as the scene set them.
    bool useEditorStats = false;
    Handle<Player> player;  ///< source of amountOfShots
    int maxHealth = 0;      ///< health budget of a level
    float multiplyProb = 0;
    float spawnProb = 0;
    int maxMultiply = 0;  ///< highest multiplier offered in a level

    static void describe(Fields<LevelSettings>& f);

    void whenCreated() override;
    void whenEnabled() override;

    void SetStats();
    void Fail();
    void Win();

    int failCounter() const { return failCounter_; }
    int winCounter() const { return winCounter_; }

private:
    int failCounter_ = 0;
    int winCounter_ = 0;
};

}  // namespace qf
