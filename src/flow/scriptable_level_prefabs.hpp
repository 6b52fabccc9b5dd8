#pragma once
// One level's content and environment, as a data asset the level catalogue lists.
#include "platform/math/color.hpp"
#include "platform/render/material.hpp"
#include "platform/scene/asset.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class ScriptableLevelPrefabs : public Asset {
public:
    Handle<Material> skybox;
    Handle<SceneObject> platform;     ///< template of the street the level is played on
    Handle<SceneObject> levelPrefab;  ///< template of the level's content; may be absent
    bool fog = false;
    Color fogColor = Color::white();
    int fogStartDistance = 200;  ///< world units, linear fog
    int fogEndDistance = 2000;

    static void describe(Fields<ScriptableLevelPrefabs>& f);
};

}  // namespace qf
