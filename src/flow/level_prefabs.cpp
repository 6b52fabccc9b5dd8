#include "flow/level_prefabs.hpp"

#include <algorithm>
#include <cstdint>

#include "flow/game_manager.hpp"
#include "flow/player.hpp"
#include "flow/scriptable_level_prefabs.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void LevelPrefabs::describe(Fields<LevelPrefabs>& f) {
    f.set("debug", &LevelPrefabs::debug);
    f.set("levelPrefabs", &LevelPrefabs::levelPrefabs);
    f.set("videoPrefabs", &LevelPrefabs::videoPrefabs);
    f.set("tutorialPrefabs", &LevelPrefabs::tutorialPrefabs);
    f.state("pista", &LevelPrefabs::pista_);
    f.set("currentStreet", &LevelPrefabs::currentStreet);
    f.state("currentLevel", &LevelPrefabs::currentLevel_);
    f.set("player", &LevelPrefabs::player);
    f.state("m", &LevelPrefabs::m_);
    f.state("x", &LevelPrefabs::x_);
    f.operation("OnPrepareLevel", &LevelPrefabs::OnPrepareLevel);
}

void LevelPrefabs::whenCreated() {
    // A catalogue of an unloaded scene is no longer live, so the new scene's takes over.
    world().publish(*this, InstancePolicy::FirstWins);
    debug = false;
    m_ = static_cast<int>(levelPrefabs.size());
    // The entries' templates are built at their first copy. The one the first preparation
    // will copy is built now, so that bad data in it stops the scene's load.
    const std::vector<Handle<ScriptableLevelPrefabs>>& list = tutorialPrefabs.empty() ? levelPrefabs : tutorialPrefabs;
    if (list.empty()) return;
    const Player* who = player.get();
    const int first = entryIndex(who ? who->storedLevel() : 1, static_cast<int>(list.size()));
    if (const ScriptableLevelPrefabs* entry = list[static_cast<std::size_t>(first)].get()) {
        if (const SceneObject* platform = entry->platform.get()) world().fillTemplate(*platform);
        if (const SceneObject* content = entry->levelPrefab.get()) world().fillTemplate(*content);
    }
}

void LevelPrefabs::whenEnabled() {
    listen<&LevelPrefabs::OnPrepareLevel>(world().events<GameManagerEvents>().OnPrepareLevel);
}

int LevelPrefabs::entryIndex(int level, int m) {
    if (m <= 0) return 0;
    // C++ remainder truncates like the rule wants: levels 0 and below land on entry 0.
    // Widened: a level from scene data may be the lowest integer.
    return static_cast<int>(std::max<int64_t>(0, (int64_t{level} - 1) % m));
}

void LevelPrefabs::OnPrepareLevel() {
    if (levelPrefabs.empty()) return;
    Player* who = player.get();
    const std::vector<Handle<ScriptableLevelPrefabs>>* list = &levelPrefabs;
    if (debug) {
        if (videoPrefabs.empty()) return;
        list = &videoPrefabs;
    } else if (!tutorialPrefabs.empty()) {
        list = &tutorialPrefabs;
    } else if (who) {
        who->tutorialPlayed = true;
    }
    useInGamePrefabs_ = list;
    m_ = static_cast<int>(list->size());
    x_ = entryIndex(who ? who->level : 1, m_);
    const ScriptableLevelPrefabs* entry = (*list)[static_cast<std::size_t>(x_)].get();
    if (!entry) return;  // the loader refuses missing assets; a dead one leaves the level as it was

    RenderSettings& settings = renderSettings(world());
    settings.skybox = entry->skybox;

    // The new platform is made before the old one goes; both exist until the frame ends.
    pista_ = nullptr;
    if (const SceneObject* platform = entry->platform.get()) pista_ = &world().copy(*platform);
    if (SceneObject* street = currentStreet.get()) world().destroy(*street);
    if (SceneObject* content = currentLevel_.get()) world().destroy(*content);
    if (const SceneObject* content = entry->levelPrefab.get()) currentLevel_ = &world().copy(*content);
    currentStreet = pista_;

    settings.fog = entry->fog;
    if (entry->fog) {
        settings.fogMode = FogMode::Linear;
        settings.fogStartDistance = static_cast<float>(entry->fogStartDistance);
        settings.fogEndDistance = static_cast<float>(entry->fogEndDistance);
        settings.fogColor = entry->fogColor;
    }
}

}  // namespace qf
