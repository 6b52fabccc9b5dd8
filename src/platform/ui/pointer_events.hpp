#pragma once
// Pointer events of the interface and the handler interfaces a component may implement
// alongside Component to receive them.
#include "platform/math/vec.hpp"
#include "platform/scene/handle.hpp"

namespace qf {

class SceneObject;

struct PointerEvent {
    Vec2 position;                ///< screen pixels, origin bottom-left
    Vec2 delta;                   ///< movement since the previous frame; zero on the press
    Vec2 pressPosition;           ///< where the pointer went down
    Handle<SceneObject> pressed;  ///< the object that received the press, if any
    Handle<SceneObject> hit;      ///< front-most element under the pointer at the press
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void pointerDown(const PointerEvent& event) = 0;
};

/// A held pointer moved; delivered to the object that took the drag at the press.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void drag(const PointerEvent& event) = 0;
};

/// Delivered to the pressed object when the pointer lifts, wherever it is then.
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void pointerUp(const PointerEvent& event) = 0;
};

}  // namespace qf
