#pragma once
// The level catalogue: at every level preparation it picks the entry for the player's
// level number (cycling through the list), replaces the platform and the level content
// by fresh copies of that entry's templates and applies its sky and fog.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Player;
class ScriptableLevelPrefabs;

/// The world's instance (World::instance) is the first live catalogue; later ones stay alive
/// but unpublished.
class LevelPrefabs : public Component {
public:
    /// When true, levels come from videoPrefabs; nothing sets it after creation.
    bool debug = false;
    std::vector<Handle<ScriptableLevelPrefabs>> levelPrefabs;     ///< the regular levels, in play order
    std::vector<Handle<ScriptableLevelPrefabs>> videoPrefabs;     ///< used while debug is true
    std::vector<Handle<ScriptableLevelPrefabs>> tutorialPrefabs;  ///< used instead of levelPrefabs when not empty
    /// The platform copy now in the scene; data may name one already placed, which the
    /// first preparation replaces.
    Handle<SceneObject> currentStreet;
    Handle<Player> player;

    static void describe(Fields<LevelPrefabs>& f);

    void whenCreated() override;
    void whenEnabled() override;

    void OnPrepareLevel();

    /// The entry for a level number in a list of m entries: cyclic, levels below 1 take 0.
    static int entryIndex(int level, int m);
    /// Index of the entry used at the last preparation.
    int entryInUse() const { return x_; }
    SceneObject* currentLevel() const { return currentLevel_.get(); }

private:
    const std::vector<Handle<ScriptableLevelPrefabs>>* useInGamePrefabs_ = nullptr;
    Handle<SceneObject> pista_;
    Handle<SceneObject> currentLevel_;
    int m_ = 0;
    int x_ = 0;
};

}  // namespace qf
