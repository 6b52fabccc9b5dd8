/*
 * Subscribes on enabling and deactivates its object when OnPrepareLevel is raised, which
 * GameManager does on entering the main menu; an object activated later is hidden at the next
 * preparation.
 */
#include "flow/disable_on_prepare_level.hpp"

#include "flow/game_manager.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void DisableOnPrepareLevel::describe(Fields<DisableOnPrepareLevel>& f) {
    f.operation("Disable", &DisableOnPrepareLevel::Disable);
}

void DisableOnPrepareLevel::whenEnabled() {
    listen<&DisableOnPrepareLevel::Disable>(world().events<GameManagerEvents>().OnPrepareLevel);
}

void DisableOnPrepareLevel::Disable() { object().setActive(false); }

}  // namespace qf
