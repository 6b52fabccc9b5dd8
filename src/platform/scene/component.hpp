#pragma once
// A component: one behaviour attached to a scene object. The world calls its moments in
// the order declared below; all are empty by default.
#include <cassert>
#include <cstdint>
#include <string_view>

#include "platform/math/vec.hpp"
#include "platform/scene/event.hpp"
#include "platform/scene/handle.hpp"
#include "platform/scene/routine.hpp"

namespace qf {

class SceneObject;
class World;
struct TypeInfo;
struct Time;

// What a trigger-enter or collision-enter notification carries: the other side.
struct Contact {
    Handle<Live> otherCollider;  // the other collider component
    Handle<SceneObject> otherObject;
    Handle<Live> otherBody;  // the rigid body attached to the other collider, if any
    Vec3 point;
    Vec3 normal;
    Vec3 relativeVelocity;
};

// The moments that repeat every step or frame, as bits of TypeInfo::moments.
inline constexpr uint8_t kMomentPhysicsStep = 1, kMomentFrame = 2, kMomentAfterFrame = 4;

class Component : public Live {
public:
    Component() = default;
    ~Component() override;

    SceneObject& object() const { return *object_; }
    World& world() const;
    const Time& time() const;
    const TypeInfo& type() const { return *type_; }
    std::string_view typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy: the component takes part.
    bool isActiveAndEnabled() const;

    // Runs the routine until its first pause; later resumed by the world's frame loop.
    void startRoutine(Routine routine);
    void stopAllRoutines();

    // Subscribes a handler of this component to an event until the component is next
    // disabled or destroyed: the engine drops the subscription just before the disable moment
    // runs, so no raise begun after that calls it, and listening in the enable moment
    // subscribes exactly once however often the component is enabled. Only while enabled
    // (from the enable moment on), so that a disabled component is never subscribed.
    template <auto Method, class... Args>
    void listen(Event<Args...>& event) {
        subscribeHeld<Method>(event);
    }
    template <auto Method, class Owner, class... Args>
    void listen(OwnedEvent<Owner, Args...>& event) {
        subscribeHeld<Method>(event);
    }

    // Once the component is on its object, before any field is loaded or copied into it:
    // defaults that come from its world.
    virtual void whenAttached() {}

    // Moments, in the order they first run.
    virtual void whenCreated() {}
    virtual void whenEnabled() {}
    virtual void beforeFirstFrame() {}
    virtual void everyPhysicsStep() {}
    virtual void triggerEntered(const Contact&) {}
    virtual void collisionEntered(const Contact&) {}
    virtual void everyFrame() {}
    virtual void afterFrameUpdates() {}
    virtual void whenDisabled() {}
    virtual void whenDestroyed() {}

    // Once the scene file that built it is loaded and its references resolved: data that
    // does not fit together (across fields, or with the object's other components) throws
    // DataError naming the problem; the loader adds the file and the object.
    virtual void checkLoaded() const {}
    // Then, once the file's data has passed those checks, and for a copy once its references
    // point into it: builds ahead what a first use would otherwise build mid-play, so that
    // showing an inactive object allocates nothing. May run more than once before creation.
    virtual void whenLoaded() {}
    // A tool set one of its scene-set fields after creation: what the component took from its
    // data when created is taken again, so the edit acts as it would have from the file.
    virtual void whenFieldSet() {}

private:
    template <auto Method, class E>
    void subscribeHeld(E& event) {
        using C = typename MemberClass<decltype(Method)>::type;
        static_assert(std::is_base_of_v<Component, C>, "listen() takes a handler of the component itself");
        assert(dynamic_cast<C*>(this) && "listen() with a handler of another component type");
        assert(live_ && "listen() outside the enable moment or while disabled");
        if (!live_) return;
        event.template subscribe<Method>(static_cast<C*>(this), subscriptions_);
    }

    friend class World;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;  // whenCreated has run
    bool live_ = false;     // whenEnabled has run without a matching whenDisabled
    bool started_ = false;  // beforeFirstFrame has run
    bool destroyPending_ = false;
    bool running_ = false;               // in the world's lists of the moments its type implements
    uint64_t order_ = 0;                 // when it joined the world: the order moments run in
    ScopedSubscriptions subscriptions_;  // what listen() holds; dropped at the disable moment
};

}  // namespace qf
