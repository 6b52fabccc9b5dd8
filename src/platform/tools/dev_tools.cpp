#include "platform/tools/dev_tools.hpp"

#include "platform/input/input_state.hpp"

namespace qf {

void DevTools::readKeys(const InputState& input) {
    if (input.keyPressed(Key::F1)) inspectorOpen = !inspectorOpen;
    if (input.keyPressed(Key::F2)) time.setPaused(!time.paused());
    if (input.keyPressed(Key::F3)) time.stepFrame();
    if (input.keyPressed(Key::F4)) time.stepPhysics();
    if (input.keyPressed(Key::F5)) time.setScale(time.scale() / 2);
    if (input.keyPressed(Key::F6)) time.setScale(time.scale() * 2);
}

}  // namespace qf
