#pragma once

#include <string_view>

#include "platform/backend/keys.hpp"
#include "platform/math/vec.hpp"

namespace qf {

/// What an input source (window events, a timeline, a recorder in between) reports during one frame.
/// Positions are screen pixels with the origin at the bottom-left.
class InputFeed {
public:
    virtual ~InputFeed() = default;

    virtual void touchDown(Vec2 position) = 0;
    /// Moves the first touch, or only the pointer when no touch is down (a hovering mouse).
    virtual void touchMove(Vec2 position) = 0;
    virtual void touchUp() = 0;
    virtual void keyDown(Key key) = 0;
    virtual void keyUp(Key key) = 0;
    /// How many fingers are down once one more went down; the first is the touch above.
    virtual void fingersDown(int) {}
    /// A mouse moved with no button held. The game plays by touch only, so only tools listen.
    virtual void pointerMove(Vec2) {}
    /// Text the keys typed, in UTF-8, as the keyboard layout makes it ("-", "A", "é"): text
    /// fields take this rather than key presses, which know nothing of layouts or shift.
    virtual void textTyped(std::string_view) {}
    /// A mouse wheel turned: up is positive, in notches.
    virtual void wheel(float) {}

protected:
    InputFeed() = default;
    InputFeed(const InputFeed&) = default;
    InputFeed& operator=(const InputFeed&) = default;
};

}  // namespace qf
