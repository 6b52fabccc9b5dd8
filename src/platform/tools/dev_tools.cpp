/*
 * Stands between the window's input and the game. Touches and keys are offered to the open
 * inspector first, and what it leaves goes on to the feed handed to inputThrough, which has to be
 * set before the first event comes in. A press the tools keep is remembered until its lift, so the
 * lift stays with them as well.
 */
#include "platform/tools/dev_tools.hpp"

#include "platform/input/input_state.hpp"

namespace qf {

namespace {

bool functionKey(Key key) { return key >= Key::F1 && key <= Key::F12; }

}  // namespace

void DevTools::readKeys(const InputState& input) {
    if (input.keyPressed(Key::F1)) inspectorOpen = !inspectorOpen;
    if (input.keyPressed(Key::F2)) time.setPaused(!time.paused());
    if (input.keyPressed(Key::F3)) time.stepFrame();
    if (input.keyPressed(Key::F4)) time.stepPhysics();
    if (input.keyPressed(Key::F5)) time.setScale(time.scale() / 2);
    if (input.keyPressed(Key::F6)) time.setScale(time.scale() * 2);
    if (input.keyPressed(Key::F7)) overlays.bodies = !overlays.bodies;
    if (input.keyPressed(Key::F8)) overlays.interface = !overlays.interface;
    if (input.keyPressed(Key::F9)) overlays.route = !overlays.route;
    if (input.keyPressed(Key::F10)) overlays.graph = !overlays.graph;
}

void DevTools::drawOver(Renderer& renderer, Vec2 screenSize) {
    screen_ = screenSize;
    pictures.draw(renderer, world_, screenSize, pointer_, overlays);
    if (!inspectorOpen) return;
    // Laid out just before drawing, so that a later click is tested against the boxes the user
    // sees.
    panel.layout(screenSize, facts);
    panel.draw(renderer);
}

void DevTools::touchDown(Vec2 position) {
    pointer_ = position;
    if (inspectorOpen && panel.covers(position)) {
        panel.click(position);
        touchKept_ = true;
        return;
    }
    if (inspectorOpen && time.paused()) {
        inspector.selectAt(position, screen_);
        touchKept_ = true;
        return;
    }
    next_->touchDown(position);
}

void DevTools::touchMove(Vec2 position) {
    pointer_ = position;
    if (!touchKept_) next_->touchMove(position);
}

void DevTools::touchUp() {
    if (touchKept_) touchKept_ = false;
    else next_->touchUp();
}

void DevTools::keyDown(Key key) {
    if (key == Key::LeftShift || key == Key::RightShift) shift_ = true;
    // Function keys go past the panel, which takes every key while a text is being edited.
    if (inspectorOpen && !functionKey(key) && panel.key(key, shift_)) {
        keysKept_.set(static_cast<std::size_t>(key));
        return;
    }
    next_->keyDown(key);
}

void DevTools::keyUp(Key key) {
    if (key == Key::LeftShift || key == Key::RightShift) shift_ = false;
    // Decided by where the press went, not by the panel's state now: Enter may end the editing,
    // yet its lift must still stay here.
    if (keysKept_.test(static_cast<std::size_t>(key))) {
        keysKept_.reset(static_cast<std::size_t>(key));
        return;
    }
    next_->keyUp(key);
}

void DevTools::fingersDown(int count) {
    if (count == 3) inspectorOpen = !inspectorOpen;
    next_->fingersDown(count);
}

}  // namespace qf
