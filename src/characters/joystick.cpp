/*
 * Turns pointer positions into a stick input measured in ring radii and moves the knob to match. A
 * press is handled as a drag, so both take the same path: offset from the ring's centre, axis
 * filter, HandleInput, knob position. The result stays in input_ until the next drag or the
 * release that zeroes it. beforeFirstFrame must have found the touch area and canvas first, since
 * usable() turns drags away without them.
 */
#include "characters/joystick.hpp"

#include <cmath>

#include "flow/game_manager.hpp"
#include "platform/kits/log.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/interface_system.hpp"
#include "platform/ui/rect_area.hpp"

namespace qf {

void Joystick::describe(Fields<Joystick>& f) { describeStick(f); }

void Joystick::checkLoaded() const {
    requireSet(background, "background");
    requireSet(handle, "handle");
    if (!object().component<RectArea>())
        throw DataError("a joystick needs a RectArea on its own object (its touch area)");
}

// The absolute value keeps a negative setting from mirroring the knob; beforeFirstFrame passes the
// loaded fields through here too.
void Joystick::SetHandleRange(float v) { handleRange = std::fabs(v); }
void Joystick::SetDeadZone(float v) { deadZone = std::fabs(v); }

const Canvas* Joystick::canvas() const { return canvas_.get(); }

bool Joystick::usable() const {
    return baseRect_.isLive() && canvas_.isLive() && background.isLive() && handle.isLive();
}

void Joystick::beforeFirstFrame() {
    SetHandleRange(handleRange);
    SetDeadZone(deadZone);
    baseRect_ = object().component<RectArea>();
    // The search starts at the parent, so an object without one gets no canvas and its drags are
    // ignored.
    canvas_ = object().parent() ? Canvas::rootOf(*object().parent()) : nullptr;
    if (!canvas_.isLive()) logError("The Joystick is not placed inside a canvas");
    if (RectArea* ring = background.get()) ring->setPivot({0.5f, 0.5f});
    if (RectArea* knob = handle.get()) {
        knob->setAnchorMin({0.5f, 0.5f});
        knob->setAnchorMax({0.5f, 0.5f});
        knob->setPivot({0.5f, 0.5f});
        knob->setAnchoredPosition({0, 0});
    }
}

Vec2 Joystick::keepAxes(Vec2 offset, AxisOptions axes) {
    if (axes == AxisOptions::Horizontal) return {offset.x, 0};
    if (axes == AxisOptions::Vertical) return {0, offset.y};
    return offset;
}

// The dead zone is tested first and does not rescale what lies beyond it: with 0.2, a length of
// 0.2 gives zero and 0.21 stays 0.21.
Vec2 Joystick::limitMagnitude(Vec2 offset, float deadZone) {
    const float magnitude = length(offset);
    if (magnitude <= deadZone) return {0, 0};
    return magnitude > 1 ? offset / magnitude : offset;
}

float Joystick::snapValue(float value, AxisOptions snapAxis, AxisOptions axes, Vec2 input) {
    if (value == 0) return 0;
    const float sign = value > 0 ? 1.f : -1.f;
    if (axes != AxisOptions::Both) return sign;
    // The angle runs from 0 (up) to 180 (down), the same on both sides. Input (0.3, 0.9) lies
    // about 18 degrees from up, so horizontal snaps to 0 and vertical to 1; at 45 degrees both
    // survive.
    const float angle = angleBetween(input, Vec2::up());
    if (snapAxis == AxisOptions::Horizontal) return angle < 22.5f || angle > 157.5f ? 0 : sign;
    if (snapAxis == AxisOptions::Vertical) return angle > 67.5f && angle < 112.5f ? 0 : sign;
    return value;
}

// Works on input_, which drag has already filled, not on the arguments; drag then reads input_
// again to place the knob.
void Joystick::HandleInput(float, Vec2) { input_ = limitMagnitude(input_, deadZone); }

void Joystick::drag(const PointerEvent& event) {
    if (!usable()) return;
    const Canvas& canvas = *canvas_;
    RectArea& ring = *background;
    const auto centre = canvas.worldToScreen(ring.object().position());
    const Vec2 radius = ring.size() / 2.f;
    const float scale = canvas.scaleFactor();
    // A ring of no size, or a canvas that scales to nothing, has no input to give.
    if (!centre || !(radius.x > 0 && radius.y > 0 && scale > 0)) return;
    const Vec2 offset = event.position - *centre;
    // The radius is in canvas units and the offset in screen units, hence the scale: radius 100 at
    // scale 2 makes an offset of 100 an input of 0.5.
    input_ = {offset.x / (radius.x * scale), offset.y / (radius.y * scale)};
    input_ = keepAxes(input_, axisOptions);
    HandleInput(length(input_), normalized(input_));
    handle->setAnchoredPosition({input_.x * radius.x * handleRange, input_.y * radius.y * handleRange});
}

void Joystick::pointerDown(const PointerEvent& event) { drag(event); }

void Joystick::pointerUp(const PointerEvent&) {
    input_ = {0, 0};
    if (RectArea* knob = handle.get()) knob->setAnchoredPosition({0, 0});
}

Vec2 Joystick::ScreenPointToAnchoredPosition(Vec2 screenPosition) {
    if (!usable()) return {0, 0};
    RectArea& base = *baseRect_;
    Vec2 local;
    if (!base.screenPointToLocalPoint(screenPosition, local)) return {0, 0};
    const Vec2 size = base.size();
    // Moves the origin from the area's pivot to its corner, then to the ring's anchor. With width
    // 800, pivot 0.5 and anchor 0, a local x of -100 becomes 300.
    return local - scale(background->anchorMax(), size) + scale(base.pivot(), size);
}

}  // namespace qf
