#include "shooting/register.hpp"

#include "characters/register.hpp"
#include "ending/register.hpp"
#include "shooting/border.hpp"
#include "shooting/quillfen_utils.hpp"
#include "shooting/shooting.hpp"
#include "shooting/shooting_manager.hpp"
#include "shooting/target_goal.hpp"

namespace qf {

void registerShootingTypes() {
    // Projectiles spin with the movers' Rotate, and a level's goal ends at the finish line.
    registerCharactersTypes();
    registerEndingTypes();
    registerType<QuillfenUtils>("QuillfenUtils");
    registerType<Shooting>("Shooting");
    registerType<Border>("Border");
    registerType<ShootingManager>("ShootingManager");
    registerType<TargetGoal>("TargetGoal");
}

}  // namespace qf
