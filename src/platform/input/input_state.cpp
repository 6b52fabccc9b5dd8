/*
 * Turns the events of one frame into input that can be polled: a touch, held keys with their press
 * and release edges, and named axes and buttons built on those keys. A frame runs beginFrame, then
 * the event calls, then endFeed, which works out the touch delta and moves the smoothed axes. Edge
 * flags add up between one beginFrame and the next, so a press and release within the same frame
 * both show. Axis and button queries look bindings up by name and read this shared state.
 */
#include "platform/input/input_state.hpp"

#include <algorithm>
#include <utility>

namespace qf {

std::vector<AxisBinding> defaultAxisBindings() {
    std::vector<AxisBinding> axes(2);
    axes[0].name = "Horizontal";
    axes[0].negative = Key::Left;
    axes[0].positive = Key::Right;
    axes[0].altNegative = Key::A;
    axes[0].altPositive = Key::D;
    axes[1].name = "Vertical";
    axes[1].negative = Key::Down;
    axes[1].positive = Key::Up;
    axes[1].altNegative = Key::S;
    axes[1].altPositive = Key::W;
    return axes;
}

std::vector<ButtonBinding> defaultButtonBindings() {
    return {ButtonBinding{"Jump", Key::Space, Key::None}, ButtonBinding{"Dash", Key::LeftShift, Key::None}};
}

InputState::InputState() { setBindings(defaultAxisBindings(), defaultButtonBindings()); }

void InputState::beginFrame() {
    pointerPressed_ = false;
    pointerReleased_ = false;
    keysPressed_.reset();
    keysReleased_.reset();
    // Taken before any event arrives, so endFeed can tell a touch carried over from the last frame
    // from a fresh one.
    heldAtFrameStart_ = pointerHeld_;
    frameStartTouch_ = touchPosition_;
}

void InputState::touchDown(Vec2 position) {
    pointerPosition_ = position;
    touchPosition_ = position;
    // A second down without an up (a lost event) only moves the touch.
    if (pointerHeld_) return;
    pointerHeld_ = true;
    pointerPressed_ = true;
}

void InputState::touchMove(Vec2 position) {
    pointerPosition_ = position;
    if (pointerHeld_) touchPosition_ = position;
}

void InputState::touchUp() {
    if (!pointerHeld_) return;
    pointerHeld_ = false;
    pointerReleased_ = true;
}

void InputState::keyDown(Key key) {
    // A repeated down for a held key is dropped, so it gives no second press edge. Key::None never
    // gets a bit, so an unbound slot cannot read as held.
    if (key == Key::None || keysHeld_.test(index(key))) return;
    keysHeld_.set(index(key));
    keysPressed_.set(index(key));
}

void InputState::keyUp(Key key) {
    if (key == Key::None || !keysHeld_.test(index(key))) return;
    keysHeld_.reset(index(key));
    keysReleased_.set(index(key));
}

void InputState::endFeed(float dt) {
    // Movement only counts for a touch that was already down when the frame began and never
    // lifted in between; a fresh touch reports zero so a tap does not read as a jump.
    bool continuous = heldAtFrameStart_ && pointerHeld_ && !pointerPressed_;
    touchDelta_ = continuous ? touchPosition_ - frameStartTouch_ : Vec2::zero();

    for (std::size_t i = 0; i < axes_.size(); ++i) {
        const AxisBinding& binding = axes_[i];
        float& value = axisValues_[i];
        float goal = target(binding);
        if (goal == 0.f) {
            // With no goal the value falls back towards zero and stops there: at gravity 3 and dt
            // 0.1, 0.2 becomes 0, not -0.1. Zero gravity drops it at once.
            value = binding.gravity > 0.f ? (value > 0.f ? std::max(0.f, value - binding.gravity * dt)
                                                         : std::min(0.f, value + binding.gravity * dt))
                                          : 0.f;
            continue;
        }
        // With snap, a reversal starts from zero: at 0.6 with goal -1 and a step of 0.3, the
        // result is -0.3 instead of 0.3.
        if (binding.snap && value * goal < 0.f) value = 0.f;
        if (binding.sensitivity <= 0.f) {
            value = goal;
        } else {
            float step = binding.sensitivity * dt;
            value = goal > value ? std::min(goal, value + step) : std::max(goal, value - step);
        }
        value = std::clamp(value, -1.f, 1.f);
    }
}

void InputState::setBindings(std::vector<AxisBinding> axes, std::vector<ButtonBinding> buttons) {
    axes_ = std::move(axes);
    buttons_ = std::move(buttons);
    // Values pair with axes_ by index, so both change together; every axis restarts at rest.
    axisValues_.assign(axes_.size(), 0.f);
}

const AxisBinding* InputState::findAxis(std::string_view name) const {
    for (const AxisBinding& binding : axes_) {
        if (binding.name == name) return &binding;
    }
    return nullptr;
}

const ButtonBinding* InputState::findButton(std::string_view name) const {
    for (const ButtonBinding& binding : buttons_) {
        if (binding.name == name) return &binding;
    }
    return nullptr;
}

float InputState::target(const AxisBinding& binding) const {
    // Opposite keys held together cancel to 0, which endFeed treats like no key at all.
    float goal = 0.f;
    if (anyIn(keysHeld_, binding.positive, binding.altPositive)) goal += 1.f;
    if (anyIn(keysHeld_, binding.negative, binding.altNegative)) goal -= 1.f;
    return goal;
}

float InputState::axis(std::string_view name) const {
    const AxisBinding* binding = findAxis(name);
    // The binding's offset within axes_ is also the index of its smoothed value. An unknown name
    // reads as 0.
    return binding ? axisValues_[static_cast<std::size_t>(binding - axes_.data())] : 0.f;
}

float InputState::axisUnsmoothed(std::string_view name) const {
    const AxisBinding* binding = findAxis(name);
    return binding ? target(*binding) : 0.f;
}

bool InputState::buttonHeld(std::string_view name) const {
    const ButtonBinding* binding = findButton(name);
    return binding && anyIn(keysHeld_, binding->key, binding->alt);
}

bool InputState::buttonPressed(std::string_view name) const {
    const ButtonBinding* binding = findButton(name);
    return binding && anyIn(keysPressed_, binding->key, binding->alt);
}

bool InputState::buttonReleased(std::string_view name) const {
    const ButtonBinding* binding = findButton(name);
    return binding && anyIn(keysReleased_, binding->key, binding->alt);
}

}  // namespace qf
