#pragma once
// The level maker's pictures over play: colliders, triggers and contact points, interface
// rectangles and the element under the pointer, the path follower's route, and the selected
// object's outline. Drawn through the main camera onto the panel's backdrop, under its windows.
#include <string>
#include <vector>

#include "platform/math/mat4.hpp"
#include "platform/physics/physics_types.hpp"
#include "platform/scene/handle.hpp"
#include "platform/ui/interface_elements.hpp"

struct ImDrawList;

namespace qf {

class World;
class SceneObject;

// What the pictures show; the panel's checkboxes and F7 to F10 switch them.
struct OverlaySwitches {
    bool bodies = false;     // colliders, triggers and contact points
    bool interface = false;  // interface rectangles and the element under the pointer
    bool route = false;      // the path follower's route
    bool graph = false;      // frame times, in a window of their own when the inspector is closed
};

// Points of a route in the world, in order; games add theirs (the tools know no game type).
using RouteSource = void (*)(World& world, std::vector<Vec3>& out);
void addRouteSource(RouteSource source);

class Overlays {
public:
    // `pointer` in screen pixels from the top-left, like everything drawn here.
    void draw(ImDrawList& list, World& world, Vec2 screen, Vec2 pointer, const OverlaySwitches& on,
              SceneObject* selected);

private:
    void drawBodies(World& world);
    void drawInterface(World& world, Vec2 pointer);
    void drawRoute(World& world);
    void drawSelection(SceneObject& object);
    // A box of `size` about `centre` in the frame `model`, as the camera sees it.
    void box(const Mat4& model, Vec3 centre, Vec3 size, unsigned colour, float width);
    void segment(Vec3 from, Vec3 to, unsigned colour, float width);

    ImDrawList* list_ = nullptr;
    Mat4 viewProj_;
    Vec2 screen_;
    bool haveCamera_ = false;
    std::vector<DebugLine> lines_;
    std::vector<InterfaceElement> elements_;
    std::vector<Handle<SceneObject>> underPointer_;
    std::vector<Vec3> route_;
};

}  // namespace qf
