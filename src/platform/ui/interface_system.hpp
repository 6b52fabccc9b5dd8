#pragma once
// Delivery of pointer events to interface elements, and the interface ray cast.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/math/vec.hpp"
#include "platform/scene/handle.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/interface_elements.hpp"
#include "platform/ui/pointer_events.hpp"

namespace qf {

class Button;

// Deliver an event to every enabled handler of that kind on the object (not its parents);
// true when at least one received it.
bool executePointerDown(SceneObject& object, const PointerEvent& event);
bool executeDrag(SceneObject& object, const PointerEvent& event);
bool executePointerUp(SceneObject& object, const PointerEvent& event);

/// Objects of the elements under a screen point, front-most first; elements that do not
/// receive the pointer are skipped. Reuses `out`'s storage.
void raycastInterface(World& world, Vec2 screen, std::vector<Handle<SceneObject>>& out);

/// Screen centre of the rectangle of the object at a path; none when there is no such
/// object or it has no rectangle on a canvas.
std::optional<Vec2> elementScreenCentre(World& world, std::string_view path);

/// Reads the pointer of the frame from the world's input and turns it into interface
/// events: the press goes to the front-most element (or the nearest parent that handles
/// it), drags and the release to the object that took the press, and a release over the
/// pressed button clicks it.
class InterfaceSystem final : public WorldSystem {
public:
    void gatherInput(World& world) override;

    /// The object holding the current press, if any.
    SceneObject* pressedObject() const { return pressed_.get(); }
    /// Gives the press being held to another object, as if the finger had gone down on it where
    /// it is now: it gets a pointer-down there, and the drags and the release from then on. No
    /// button is clicked by that release. False when no press is held.
    bool handOver(SceneObject& to);

    /// The world's interface system; nullptr when it has none.
    static InterfaceSystem* of(const World& world);

private:
    SceneObject* frontMost(World& world, Vec2 screen);
    void press(World& world, Vec2 position);
    void release(World& world, Vec2 position, Vec2 delta);

    bool holding_ = false;
    Vec2 pressPosition_;
    Vec2 lastPosition_;  // the pointer at the previous frame: where a touch replaced in one frame lifted
    Handle<SceneObject> hit_;
    Handle<SceneObject> pressed_;
    Handle<SceneObject> dragTarget_;
    Handle<SceneObject> pressedButton_;
    std::vector<Handle<SceneObject>> hits_;
};

}  // namespace qf
