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
    /// Route points between hoops, drawn at each start in [minSpacing, maxSpacing): a level
    /// sets its own range, so later levels bring more hoops.
    int minSpacing = 4;
    int maxSpacing = 20;

    static void describe(Fields<Waypoints>& f);
    void checkLoaded() const override;

    /// The world's instance is the route made last: a level's content brings its own, which
    /// replaces the one before.
    void whenCreated() override;

    /// The route a component flies or watches: the level's own when `fromLevel`, else `given`.
    static Waypoints* choose(const World& world, const Handle<Waypoints>& given, bool fromLevel);
};

}  // namespace qf
