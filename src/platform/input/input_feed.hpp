#pragma once

#include "platform/input/keys.hpp"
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

protected:
    InputFeed() = default;
    InputFeed(const InputFeed&) = default;
    InputFeed& operator=(const InputFeed&) = default;
};

}  // namespace qf
