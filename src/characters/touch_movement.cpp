/*
 * Boils one frame's input down to a direction and a step size, left in public fields for other
 * components to poll. The reader publishes itself as the world's instance when created, then in
 * each frame looks up the current game manager and reads the source that inputType selects. Touch
 * and arrows set both fields, while the mouse drag sets only the step size.
 */
#include "characters/touch_movement.hpp"

#include <algorithm>
#include <cmath>

#include "flow/game_manager.hpp"
#include "platform/input/input_state.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void TouchMovement::describe(Fields<TouchMovement>& f) {
    f.set("direction", &TouchMovement::direction);
    f.set("minMovement", &TouchMovement::minMovement).atLeast(0);
    f.set("inputType", &TouchMovement::inputType);
    f.state("game", &TouchMovement::game_);
    f.set("maxDelta", &TouchMovement::maxDelta).atLeast(0);
    f.set("delta", &TouchMovement::delta);
    f.state("xMovement", &TouchMovement::xMovement_);
}

void TouchMovement::whenCreated() {
    // Replaces whatever type was set before this call, so a component that wants arrows or the
    // mouse has to choose it afterwards.
    inputType = InputType::Touch;
    world().publish(*this, InstancePolicy::FirstSurvivesLoads);
}

void TouchMovement::beforeFirstFrame() {
    delta = 0;
    direction = Direction::none;
    game_ = world().instance<GameManager>();
}

void TouchMovement::everyFrame() {
    // The reader outlives the scene it came with: follow the manager of the scene now loaded.
    if (game_.get() != world().instance<GameManager>()) game_ = world().instance<GameManager>();
    const GameManager* game = game_.get();
    // Once the game is over the fields are not cleared: direction and delta keep their last values
    // until reading resumes. With no manager at all, input is still read.
    if (game && game->gameOver) return;
    GetInput();
}

// With minMovement 12, (20, -5) is right, (3, -15) is down, and (14, 14) is none because neither
// axis is the longer.
TouchMovement::Direction TouchMovement::swipeDirection(Vec2 d, float minMovement) {
    const float ax = std::fabs(d.x), ay = std::fabs(d.y);
    if (ax > minMovement && ax > ay) return d.x >= 0 ? Direction::right : Direction::left;
    if (ay > minMovement && ay > ax) return d.y > 0 ? Direction::up : Direction::down;
    return Direction::none;
}

TouchMovement::Direction TouchMovement::arrowDirection(const InputState& input) {
    if (input.keyHeld(Key::Left)) return Direction::left;
    if (input.keyHeld(Key::Right)) return Direction::right;
    if (input.keyHeld(Key::Up)) return Direction::up;
    if (input.keyHeld(Key::Down)) return Direction::down;
    return Direction::none;
}

void TouchMovement::GetInput() {
    const InputState& input = world().input();
    switch (inputType) {
        case InputType::Mouse:
            GetMouseInput();
            return;
        case InputType::Arrows:
            direction = arrowDirection(input);
            delta = direction == Direction::none ? 0 : maxDelta;
            return;
        case InputType::Touch:
            if (input.touchCount() < 1) {
                delta = 0;
                direction = Direction::none;
                return;
            }
            direction = swipeDirection(input.touchDelta(), minMovement);
            // A touch gives the full step even when it moved too little for a direction, so delta
            // alone does not tell that a swipe was recognised.
            delta = maxDelta;
            return;
    }
}

// The sign of the drag survives only in xMovement_ and the result, since delta is a bounded size:
// with maxDelta 5, a drag of -8 gives 5 and one of -3 gives 3.
float TouchMovement::GetMouseInput() {
    const InputState& input = world().input();
    xMovement_ = input.pointerHeld() ? input.touchDelta().x : 0;
    delta = std::min(maxDelta, std::fabs(xMovement_));
    return xMovement_;
}

}  // namespace qf
