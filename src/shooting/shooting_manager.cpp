/*
 * Binds the component's five public fields to their names, with no bounds or presence checks. The
 * class only holds the values: setting Gravity here does not by itself change the physics that the
 * shots use.
 */
#include "shooting/shooting_manager.hpp"

#include "characters/rotate.hpp"
#include "flow/game_manager.hpp"
#include "platform/input/input_state.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/render/material.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"
#include "shooting/shooting.hpp"

namespace qf {

void ShootingManager::describe(Fields<ShootingManager>& f) {
    f.set("playerBlocks", &ShootingManager::playerBlocks);
    f.set("aiBlocks", &ShootingManager::aiBlocks);
    f.set("upperShooter", &ShootingManager::upperShooter);
    f.set("lowerShooter", &ShootingManager::lowerShooter);
    f.set("Gravity", &ShootingManager::Gravity);
}

}  // namespace qf
