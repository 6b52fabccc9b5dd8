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
};

}  // namespace qf
