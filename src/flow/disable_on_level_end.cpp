#include "flow/disable_on_level_end.hpp"

#include "flow/game_manager.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void DisableOnLevelEnd::describe(Fields<DisableOnLevelEnd>& f) {
    f.operation("LevelEnd", &DisableOnLevelEnd::LevelEnd);
}

void DisableOnLevelEnd::whenEnabled() {
    listen<&DisableOnLevelEnd::LevelEnd>(world().events<GameManagerEvents>().OnLevelEnd);
}

// Deactivating disables this component, which unsubscribes it; the raise finishes over the rest.
void DisableOnLevelEnd::LevelEnd() { object().setActive(false); }

}  // namespace qf
