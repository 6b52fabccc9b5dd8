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

    /// The route made last: a level's content brings its own, which replaces the one before.
    static inline Handle<Waypoints> Current;

    static void describe(Fields<Waypoints>& f);

    void whenCreated() override { Current = this; }

    /// The route a component flies or watches: the level's own when `fromLevel`, else `given`.
    static Waypoints* choose(const Handle<Waypoints>& given, bool fromLevel) {
        return fromLevel ? Current.get() : given.get();
    }
};

}  // namespace qf
