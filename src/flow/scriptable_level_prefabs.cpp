/*
 * Binds the level asset's sky, templates and fog values to the names they are described under.
 */
#include "flow/scriptable_level_prefabs.hpp"

namespace qf {

void ScriptableLevelPrefabs::describe(Fields<ScriptableLevelPrefabs>& f) {
    f.set("skybox", &ScriptableLevelPrefabs::skybox);
    f.set("platform", &ScriptableLevelPrefabs::platform);
    f.set("levelPrefab", &ScriptableLevelPrefabs::levelPrefab);
    f.set("fog", &ScriptableLevelPrefabs::fog);
    f.set("fogColor", &ScriptableLevelPrefabs::fogColor);
    // Each distance is held at zero or above on its own; their order is not compared here.
    f.set("fogStartDistance", &ScriptableLevelPrefabs::fogStartDistance).atLeast(0);
    f.set("fogEndDistance", &ScriptableLevelPrefabs::fogEndDistance).atLeast(0);
}

}  // namespace qf
