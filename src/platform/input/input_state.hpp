#pragma once

#include "platform/backend/input_feed.hpp"
#include "platform/backend/keys.hpp"
#include "platform/math/vec.hpp"

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

/// A named axis driven by two pairs of keys, ramping towards -1, 0 or 1 over time.
struct AxisBinding {
    std::string name;
    Key negative = Key::None;
    Key positive = Key::None;
    Key altNegative = Key::None;  ///< Key::None when there is no second pair
    Key altPositive = Key::None;
    float sensitivity = 3.f;  ///< units per second towards a pressed direction; <= 0 jumps at once
    float gravity = 3.f;      ///< units per second back to 0 when released; <= 0 drops at once
    bool snap = true;         ///< pressing the opposite direction first resets the value to 0
};

/// A named button: held or pressed while either of its keys is.
struct ButtonBinding {
    std::string name;
    Key key = Key::None;
    Key alt = Key::None;  ///< Key::None when there is no alternative key
};

/// "Horizontal" (Left/Right, A/D) and "Vertical" (Down/Up, S/W).
std::vector<AxisBinding> defaultAxisBindings();
/// "Jump" (Space) and "Dash" (LeftShift).
std::vector<ButtonBinding> defaultButtonBindings();

/// The input of the current frame as the game reads it.
///
/// Each frame a source calls beginFrame(), then any number of feed calls, then endFeed(dt);
/// the queries answer for the frame closed by the last endFeed(). The primary pointer and the
/// first touch are one thing: a mouse drag is the first touch as well.
class InputState final : public InputFeed {
public:
    InputState();

    void beginFrame();
    void touchDown(Vec2 position) override;
    void touchMove(Vec2 position) override;
    void touchUp() override;
    void keyDown(Key key) override;
    void keyUp(Key key) override;
    /// Closes the feed: works out the touch movement and advances the named axes by dt seconds.
    void endFeed(float dt);

    /// 1 while the first touch is down, else 0.
    int touchCount() const { return pointerHeld_ ? 1 : 0; }
    /// Movement of the first touch since the previous frame; zero on the frame it goes down.
    Vec2 touchDelta() const { return touchDelta_; }
    /// Where the first touch is; the last known position when there is none.
    Vec2 touchPosition() const { return touchPosition_; }

    bool pointerHeld() const { return pointerHeld_; }
    bool pointerPressed() const { return pointerPressed_; }
    bool pointerReleased() const { return pointerReleased_; }
    /// Last known pointer position, including moves while nothing is pressed.
    Vec2 pointerPosition() const { return pointerPosition_; }

    bool keyHeld(Key key) const { return keysHeld_.test(index(key)); }
    bool keyPressed(Key key) const { return keysPressed_.test(index(key)); }
    bool keyReleased(Key key) const { return keysReleased_.test(index(key)); }

    /// Replaces the named axes and buttons; axis values restart at 0.
    void setBindings(std::vector<AxisBinding> axes, std::vector<ButtonBinding> buttons);
    const std::vector<AxisBinding>& axisBindings() const { return axes_; }
    const std::vector<ButtonBinding>& buttonBindings() const { return buttons_; }

    bool hasAxis(std::string_view name) const { return findAxis(name) != nullptr; }
    bool hasButton(std::string_view name) const { return findButton(name) != nullptr; }
    /// Smoothed value in [-1, 1]; 0 for an unknown name.
    float axis(std::string_view name) const;
    /// -1, 0 or 1 straight from the keys, without smoothing; 0 for an unknown name.
    float axisUnsmoothed(std::string_view name) const;
    /// False for an unknown name.
    bool buttonHeld(std::string_view name) const;
    bool buttonPressed(std::string_view name) const;
    bool buttonReleased(std::string_view name) const;

private:
    using KeySet = std::bitset<keyCount>;

    static std::size_t index(Key key) { return static_cast<std::size_t>(key); }
    const AxisBinding* findAxis(std::string_view name) const;
    const ButtonBinding* findButton(std::string_view name) const;
    float target(const AxisBinding& binding) const;
    bool anyIn(const KeySet& set, Key a, Key b) const { return set.test(index(a)) || set.test(index(b)); }

    bool pointerHeld_ = false;
    bool pointerPressed_ = false;
    bool pointerReleased_ = false;
    Vec2 pointerPosition_{0.f, 0.f};
    Vec2 touchPosition_{0.f, 0.f};
    Vec2 touchDelta_{0.f, 0.f};
    Vec2 frameStartTouch_{0.f, 0.f};  ///< the touch's position when this frame began
    bool heldAtFrameStart_ = false;

    KeySet keysHeld_;
    KeySet keysPressed_;
    KeySet keysReleased_;

    std::vector<AxisBinding> axes_;
    std::vector<float> axisValues_;  ///< parallel to axes_
    std::vector<ButtonBinding> buttons_;
};

}  // namespace qf
