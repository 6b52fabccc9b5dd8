#include "hoops/waypoints.hpp"

#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void Waypoints::describe(Fields<Waypoints>& f) {
    f.set("waypoints", &Waypoints::waypoints).nonEmpty();
    // A spacing of 0 would put a hoop on every point, and the follower divides by it.
    f.set("minSpacing", &Waypoints::minSpacing).positive();
    f.set("maxSpacing", &Waypoints::maxSpacing).positive();
}

void Waypoints::checkLoaded() const {
    if (maxSpacing <= minSpacing)
        throw DataError("fields.maxSpacing: must be above minSpacing (the range leaves it out)");
}

void Waypoints::whenCreated() { world().publish(*this, InstancePolicy::NewestWins); }

Waypoints* Waypoints::choose(const World& world, const Handle<Waypoints>& given, bool fromLevel) {
    return fromLevel ? world.instance<Waypoints>() : given.get();
}

}  // namespace qf
