#include "hoops/waypoints.hpp"

#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void Waypoints::describe(Fields<Waypoints>& f) { f.set("waypoints", &Waypoints::waypoints).nonEmpty(); }

void Waypoints::whenCreated() { world().publish(*this, InstancePolicy::NewestWins); }

Waypoints* Waypoints::choose(const World& world, const Handle<Waypoints>& given, bool fromLevel) {
    return fromLevel ? world.instance<Waypoints>() : given.get();
}

}  // namespace qf
