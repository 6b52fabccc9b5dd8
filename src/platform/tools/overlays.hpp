#pragma once
// The level maker's pictures over play: colliders, triggers and contact points, interface
// rectangles and the element under the pointer, the path follower's route, frame times.
// Segments in the world are drawn through the main camera as thin interface quads, so
// every renderer that draws the interface draws them.
#include <array>
#include <string>
#include <vector>

#include "platform/physics/physics_types.hpp"
#include "platform/render/renderer.hpp"
#include "platform/scene/handle.hpp"
#include "platform/tools/inspector_panel.hpp"
#include "platform/ui/interface_elements.hpp"

namespace qf {

class World;
class InputState;

// Points of a route in the world, in order; games add theirs (the tools know no game type).
using RouteSource = void (*)(World& world, std::vector<Vec3>& out);
void addRouteSource(RouteSource source);

class Overlays {
public:
    // A frame's time for the graph, in milliseconds.
    void recordFrame(float milliseconds);
    void draw(Renderer& renderer, World& world, Vec2 screen, Vec2 pointer, const OverlaySwitches& on);

    static constexpr int kGraphFrames = 180;

private:
    void drawBodies(Renderer& renderer, World& world);
    void drawInterface(Renderer& renderer, World& world, Vec2 pointer);
    void drawRoute(Renderer& renderer, World& world);
    void drawGraph(Renderer& renderer, Vec2 screen);
    void segment(Renderer& renderer, Vec3 from, Vec3 to, Color colour, float width);
    void outline(Renderer& renderer, const std::array<Vec2, 4>& corners, Color colour, float width);

    Mat4 viewProj_;
    Vec2 screen_;
    std::vector<DebugLine> lines_;
    std::vector<InterfaceElement> elements_;
    std::vector<Handle<SceneObject>> underPointer_;
    std::vector<Vec3> route_;
    std::string label_;
    std::array<float, kGraphFrames> frames_{};
    int nextFrame_ = 0, frameCount_ = 0;
};

// Draws a quad from a to b on the screen, `width` pixels wide.
void drawScreenSegment(Renderer& renderer, Vec2 a, Vec2 b, Color colour, float width);

}  // namespace qf
