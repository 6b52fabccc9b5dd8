/*
 * Implements the part of a component that needs the full object and world types, passing enable
 * changes and routines on to the world that owns its object.
 */
#include "platform/scene/component.hpp"

#include "platform/scene/scene_object.hpp"
#include "platform/scene/types.hpp"
#include "platform/scene/world.hpp"

namespace qf {

Component::~Component() = default;

World& Component::world() const { return object_->world(); }
const Time& Component::time() const { return object_->world().time(); }
std::string_view Component::typeName() const { return type_ ? std::string_view(type_->name) : "Component"; }

bool Component::isActiveAndEnabled() const { return enabled_ && !destroyPending_ && object_->activeInHierarchy(); }

// Setting the current value again does nothing. On an object inactive in the hierarchy the flag
// changes and the world hears treeChanged(), but the component is neither started nor disabled.
void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    object_->world().treeChanged();
    if (!object_->activeInHierarchy()) return;
    if (enabled) world().startComponent(*this);
    // Only leaving the hierarchy or destruction stops routines; a disabled component keeps them.
    else
        world().disableComponent(*this, false);
}

void Component::startRoutine(Routine routine) { world().startRoutine(*this, std::move(routine)); }
void Component::stopAllRoutines() { world().stopRoutines(*this); }

}  // namespace qf
