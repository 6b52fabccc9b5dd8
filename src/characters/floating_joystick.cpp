#include "characters/floating_joystick.hpp"

#include "characters/joystick.hpp"
#include "flow/game_manager.hpp"
#include "platform/kits/log.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/interface_system.hpp"
#include "platform/ui/rect_area.hpp"

namespace qf {

void FloatingJoystick::describe(Fields<FloatingJoystick>& f) { describeStick(f); }

void FloatingJoystick::whenEnabled() { listen<&FloatingJoystick::LevelEnd>(world().events<GameManagerEvents>().OnLevelEnd); }

void FloatingJoystick::beforeFirstFrame() {
    Joystick::beforeFirstFrame();
    if (RectArea* ring = background.get()) ring->object().setActive(false);
}

void FloatingJoystick::pointerDown(const PointerEvent& event) {
    letGo_ = false;
    if (RectArea* ring = background.get()) {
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
    if (!letGo_) Joystick::drag(event);
}

void FloatingJoystick::LevelEnd() {
    const PointerEvent release{};
    executePointerDown(object(), release);
    executePointerUp(object(), release);
    letGo_ = true;
}

}  // namespace qf
