#pragma once
// The hoop-flight route: route points in flight order, each a hoop model.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Waypoints : public Component {
public:
    /// Route points; each has a torus renderer with two materials and a checkpoint trigger.
    std::vector<Handle<SceneObject>> waypoints;

    static void describe(Fields<Waypoints>& f);

    /// The world's instance is the route made last: a level's content brings its own, which
    /// replaces the one before.
    void whenCreated() override;

    /// The route a component flies or watches: the level's own when `fromLevel`, else `given`.
    static Waypoints* choose(const World& world, const Handle<Waypoints>& given, bool fromLevel);
};

}  // namespace qf
