#pragma once
// An on-screen stick on an interface canvas: pointer positions over its touch area become a
// two-axis input in [-1, 1], and the knob follows.
#include <span>

#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"
#include "platform/ui/pointer_events.hpp"

namespace qf {

class Canvas;
class RectArea;

enum class AxisOptions { Both, Horizontal, Vertical };
QF_ENUM_MEMBERS(AxisOptions, {"Both", AxisOptions::Both}, {"Horizontal", AxisOptions::Horizontal},
                {"Vertical", AxisOptions::Vertical});

class Joystick : public Component, public PointerDownHandler, public DragHandler, public PointerUpHandler {
public:
    float handleRange = 1;  ///< knob travel as a multiple of the ring's radius
    float deadZone = 0;     ///< input magnitudes at or below this count as zero
    AxisOptions axisOptions = AxisOptions::Both;
    bool snapX = false;  ///< report the horizontal value as -1, 0 or 1
    bool snapY = false;
    Handle<RectArea> background;  ///< the visible ring
    Handle<RectArea> handle;      ///< the knob, a child of the ring

    static void describe(Fields<Joystick>& f);
    void checkLoaded() const override;

    float Horizontal() const { return snapX ? SnapFloat(input_.x, AxisOptions::Horizontal) : input_.x; }
    float Vertical() const { return snapY ? SnapFloat(input_.y, AxisOptions::Vertical) : input_.y; }
    Vec2 Direction() const { return {Horizontal(), Vertical()}; }
    void SetHandleRange(float v);
    void SetDeadZone(float v);
    Vec2 rawInput() const { return input_; }

    void beforeFirstFrame() override;
    void drag(const PointerEvent& event) override;
    void pointerDown(const PointerEvent& event) override;
    void pointerUp(const PointerEvent& event) override;

    // The input rules on their own, for the stick and for tests.
    /// An offset in ring radii through the axis options and the dead zone: zero at or below
    /// it, unit length beyond the ring, otherwise as it is.
    static Vec2 formatInput(Vec2 offset, AxisOptions axes, float deadZone) {
        return limitMagnitude(keepAxes(offset, axes), deadZone);
    }
    static Vec2 keepAxes(Vec2 offset, AxisOptions axes);
    static Vec2 limitMagnitude(Vec2 offset, float deadZone);
    /// -1, 0 or 1 for one axis of input; with both axes the sector of the stick's angle from
    /// straight up decides which axes survive.
    static float snapValue(float value, AxisOptions snapAxis, AxisOptions axes, Vec2 input);

protected:
    /// The stick's fields, for its own type and for the kinds built on it.
    template <class T>
    static void describeStick(Fields<T>& f) {
        f.set("handleRange", &Joystick::handleRange);
        f.set("deadZone", &Joystick::deadZone);
        f.set("axisOptions", &Joystick::axisOptions);
        f.set("snapX", &Joystick::snapX);
        f.set("snapY", &Joystick::snapY);
        f.set("background", &Joystick::background);
        f.set("handle", &Joystick::handle);
        f.state("input", &Joystick::rawInput);
        f.state("Horizontal", &Joystick::Horizontal);
        f.state("Vertical", &Joystick::Vertical);
    }

    virtual void HandleInput(float magnitude, Vec2 normalised);
    /// A screen point as the anchored position of the ring inside the touch area.
    Vec2 ScreenPointToAnchoredPosition(Vec2 screenPosition);
    /// The touch area, ring and knob are all there and inside a canvas.
    bool usable() const;
    const Canvas* canvas() const;

private:
    float SnapFloat(float value, AxisOptions snapAxis) const { return snapValue(value, snapAxis, axisOptions, input_); }

    Handle<RectArea> baseRect_;
    Handle<Canvas> canvas_;
    Vec2 input_{};
};

}  // namespace qf
