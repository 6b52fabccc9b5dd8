/*
 * Declares the route's point list as a field marked non-empty.
 */
#include "hoops/waypoints.hpp"

#include "platform/scene/scene_object.hpp"

namespace qf {

void Waypoints::describe(Fields<Waypoints>& f) { f.set("waypoints", &Waypoints::waypoints).nonEmpty(); }

}  // namespace qf
