/*
 * Turns the pointer's state into press, drag and release calls on scene objects. A press casts a
 * ray and stores its targets in handles: the object that takes the press, the one that takes drags
 * and the button that may be clicked. Drags and the release go to those handles, so a gesture
 * stays with its objects wherever the pointer moves. The release casts again just to decide the
 * click, then empties the handles. A handle that yields null has its call skipped.
 */
#include "platform/ui/interface_system.hpp"

#include "platform/input/input_state.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/rect_area.hpp"

namespace qf {

namespace {

template <class Handler>
bool hasHandler(const SceneObject& o) {
    for (const auto& c : o.components())
        if (c->isActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) return true;
    return false;
}

// A null start, as when the press hit nothing, skips the loop and gives nullptr, so frontMost's
// result can be passed in unchecked.
template <class Handler>
SceneObject* nearestWith(SceneObject* from) {
    for (SceneObject* o = from; o; o = o->parent())
        if (hasHandler<Handler>(*o)) return o;
    return nullptr;
}

// The object that takes a press: the nearest one that does anything with it.
SceneObject* pressTarget(SceneObject* from) {
    // A button ends the climb even without pointer handlers, so a panel above it that handles
    // presses gets none of this one.
    for (SceneObject* o = from; o; o = o->parent())
        if (hasHandler<PointerDownHandler>(*o) || hasHandler<PointerUpHandler>(*o) || hasHandler<Button>(*o)) return o;
    return nullptr;
}

template <class Handler, class Deliver>
bool deliver(SceneObject& object, Deliver&& fn) {
    bool any = false;
    // By index and re-checked each time: a handler may add components or switch things off.
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        Component* c = object.components()[i].get();
        if (!c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<Handler*>(c)) {
            fn(*h);
            any = true;
        }
    }
    return any;
}

}  // namespace

bool executePointerDown(SceneObject& object, const PointerEvent& event) {
    return deliver<PointerDownHandler>(object, [&](PointerDownHandler& h) { h.pointerDown(event); });
}
bool executeDrag(SceneObject& object, const PointerEvent& event) {
    return deliver<DragHandler>(object, [&](DragHandler& h) { h.drag(event); });
}
bool executePointerUp(SceneObject& object, const PointerEvent& event) {
    return deliver<PointerUpHandler>(object, [&](PointerUpHandler& h) { h.pointerUp(event); });
}

namespace {
// The elements of the last ray cast, kept by the world's services so the next allocates nothing.
struct CastElements {
    std::vector<InterfaceElement> elements;
};
}  // namespace

void raycastInterface(World& world, Vec2 screen, std::vector<Handle<SceneObject>>& out) {
    std::vector<InterfaceElement>& elements = world.services().get<CastElements>().elements;
    out.clear();
    gatherInterfaceElements(world, elements);
    // Walked backwards because the elements come back to front, while the result must begin with
    // the front-most.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        // This test does no layout itself; it relies on gatherInterfaceElements having left the
        // rectangles up to date.
        if (!it->receivesPointer || !it->rect->containsAsLaidOut(screen)) continue;
        if (it->clipped && !it->clip.contains(screen)) continue;
        SceneObject* o = &it->graphic->object();
        // An image and a text on one object are one element.
        if (!out.empty() && out.back() == o) continue;
        out.emplace_back(o);
    }
}

std::optional<Vec2> elementScreenCentre(World& world, std::string_view path) {
    SceneObject* o = world.find(path);
    if (!o) return std::nullopt;
    RectArea* rect = o->component<RectArea>();
    // Without a canvas screenCentre has no point to convert, and its unset result would pass for a
    // real position.
    if (!rect || !rect->canvas()) return std::nullopt;
    return rect->screenCentre();
}

SceneObject* InterfaceSystem::frontMost(World& world, Vec2 screen) {
    raycastInterface(world, screen, hits_);
    return hits_.empty() ? nullptr : hits_.front().get();
}

void InterfaceSystem::gatherInput(World& world) {
    const InputState& in = world.input();
    const Vec2 position = in.pointerPosition();
    // Pressed and released in one frame while held: the old touch lifted, a new one went
    // down, so the release belongs to the old press. Not held: a tap, press then release.
    const bool pressedAgain = in.pointerPressed() && in.pointerReleased() && in.pointerHeld();
    // The old gesture ends at lastPosition_ because the current position already belongs to the
    // new touch. It must end before press overwrites its handles.
    if (pressedAgain && holding_) release(world, lastPosition_, {});
    if (in.pointerPressed()) press(world, position);
    if (holding_ && in.pointerHeld() && !(in.touchDelta() == Vec2{})) {
        if (SceneObject* target = dragTarget_.get())
            executeDrag(*target, {position, in.touchDelta(), pressPosition_, pressed_, hit_});
    }
    // A tap arrives here with holding_ just set by press, so its down and up are both delivered in
    // this frame.
    if (holding_ && in.pointerReleased() && !pressedAgain) release(world, position, in.touchDelta());
    lastPosition_ = position;
}

void InterfaceSystem::press(World& world, Vec2 position) {
    holding_ = true;
    pressPosition_ = position;
    SceneObject* hit = frontMost(world, position);
    hit_ = hit;
    pressed_ = pressTarget(hit);
    // Searched apart from the press target: a button inside a draggable list can hold the press
    // while the list gets the drags.
    dragTarget_ = nearestWith<DragHandler>(hit);
    pressedButton_ = nearestWith<Button>(hit);
    // Sent last, once every handle is set, so a handler that calls handOver has its new targets
    // kept.
    if (SceneObject* target = pressed_.get()) executePointerDown(*target, {position, {}, position, pressed_, hit_});
}

bool InterfaceSystem::handOver(SceneObject& to) {
    if (!holding_) return false;
    hit_ = &to;
    pressed_ = pressTarget(&to);
    dragTarget_ = nearestWith<DragHandler>(&to);
    pressedButton_.reset();
    pressPosition_ = lastPosition_;
    if (SceneObject* target = pressed_.get())
        executePointerDown(*target, {lastPosition_, {}, lastPosition_, pressed_, hit_});
    return true;
}

InterfaceSystem* InterfaceSystem::of(const World& world) {
    for (WorldSystem* system : world.systems())
        if (auto* found = dynamic_cast<InterfaceSystem*>(system)) return found;
    return nullptr;
}

void InterfaceSystem::release(World& world, Vec2 position, Vec2 delta) {
    // Cleared before any handler runs, so handOver called from a pointer-up handler returns false
    // instead of filling handles that are reset below.
    holding_ = false;
    const PointerEvent e{position, delta, pressPosition_, pressed_, hit_};
    if (SceneObject* target = pressed_.get()) executePointerUp(*target, e);
    if (SceneObject* pressedButton = pressedButton_.get()) {
        // Resolved to a button the same way as the press, so pressing a button's label and lifting
        // over its icon still clicks. Pressing one button and lifting over another clicks neither.
        SceneObject* over = nearestWith<Button>(frontMost(world, position));
        if (over == pressedButton)
            if (Button* b = over->component<Button>()) b->click();
    }
    hit_.reset();
    pressed_.reset();
    dragTarget_.reset();
    pressedButton_.reset();
}

}  // namespace qf
