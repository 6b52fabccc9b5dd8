/*
 * Puts the stick's ring under the pressing finger, hides it on release, and adds upward-flick
 * detection on top of the base stick's drag. A press clears letGo_ before the base class handles
 * it, because that handling runs the virtual drag, which ignores every event while letGo_ is set.
 * Flicks found in drag wait in flickWaiting_ until takeFlickUp collects them.
 */
#include "characters/floating_joystick.hpp"

#include "characters/joystick.hpp"
#include "flow/game_manager.hpp"
#include "platform/kits/log.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/interface_system.hpp"
#include "platform/ui/rect_area.hpp"

namespace qf {

void FloatingJoystick::describe(Fields<FloatingJoystick>& f) {
    describeStick(f);
    f.set("flickSpeed", &FloatingJoystick::flickSpeed).atLeast(0);
    f.state("flicks", &FloatingJoystick::flicks_);
}

void FloatingJoystick::whenEnabled() {
    auto& events = world().events<GameManagerEvents>();
    listen<&FloatingJoystick::LevelEnd>(events.OnLevelEnd);
    listen<&FloatingJoystick::TakeStartFinger>(events.OnNextLevel);
}

void FloatingJoystick::TakeStartFinger() {
    if (!usable()) return;
    InterfaceSystem* interface = InterfaceSystem::of(world());
    if (interface && interface->pressedObject() != &object()) interface->handOver(object());
}

void FloatingJoystick::beforeFirstFrame() {
    Joystick::beforeFirstFrame();
    if (RectArea* ring = background.get()) ring->object().setActive(false);
}

void FloatingJoystick::pointerDown(const PointerEvent& event) {
    letGo_ = false;
    flicking_ = false;
    if (RectArea* ring = background.get()) {
        // The ring moves before the base class sees the press: its drag measures the finger from
        // the ring's centre, so the old place would give a false input.
        ring->setAnchoredPosition(ScreenPointToAnchoredPosition(event.position));
        ring->object().setActive(true);
    }
    Joystick::pointerDown(event);
}

void FloatingJoystick::pointerUp(const PointerEvent& event) {
    if (RectArea* ring = background.get()) ring->object().setActive(false);
    Joystick::pointerUp(event);
}

void FloatingJoystick::drag(const PointerEvent& event) {
    if (letGo_) return;
    Joystick::drag(event);
    const Canvas* canvas = this->canvas();
    const float dt = time().unscaledDeltaTime;
    if (!(flickSpeed > 0) || !canvas || !(canvas->scaleFactor() > 0) || !(dt > 0)) return;
    // Screen distance becomes canvas units, then a speed: 30 pixels at scale 2 in 0.02 s is 750
    // units per second.
    const bool fast = event.delta.y / canvas->scaleFactor() / dt >= flickSpeed;
    // A frame without a drag was a finger at rest: whatever comes next is a new move.
    if (time().frameCount != lastDragFrame_ + 1) flicking_ = false;
    lastDragFrame_ = time().frameCount;
    if (fast && !flicking_) {
        flickWaiting_ = true;
        ++flicks_;
    }
    flicking_ = fast;
}

// One flag holds the wait, so two flicks between calls are reported as one.
bool FloatingJoystick::takeFlickUp() {
    const bool waiting = flickWaiting_;
    flickWaiting_ = false;
    return waiting;
}

void FloatingJoystick::LevelEnd() {
    const PointerEvent release{};
    executePointerDown(object(), release);
    executePointerUp(object(), release);
    // Set last, because the press sent above clears it again in pointerDown.
    letGo_ = true;
}

}  // namespace qf
