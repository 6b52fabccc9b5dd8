#pragma once
// An event: an ordered list of (subscriber, handler) pairs. Subscribing appends (duplicates allowed, each runs);
// unsubscribing removes the last equal pair; a raise runs over the list as it stood when the raise began, so handlers
// may subscribe or unsubscribe anyone during it and the change counts from the next raise.
//
// Components do not pair subscribe with unsubscribe: they listen in their enable moment and
// the engine drops what they hold when they are disabled or destroyed (ScopedSubscriptions).
#include <array>
#include <cstdint>
#include <deque>
#include <type_traits>
#include <vector>

#include "platform/scene/handle.hpp"

namespace qf {

class ScopedSubscriptions;

// What every event shares whatever its arguments: the list, its snapshots, and being Live,
// so that a holder of subscriptions can tell whether the event still exists.
class EventBase : public Live {
public:
    std::size_t subscriberCount() const { return subs_.size(); }
    void clear() { subs_.clear(); }

protected:
    // The handler's thunk with its argument types erased; each event casts it back to its own.
    using ErasedThunk = void (*)();
    struct Sub {
        void* subscriber;
        ErasedThunk thunk;
        Handle<Live> live;
    };

    EventBase();
    ~EventBase() override = default;

    void add(const Sub& s) { subs_.push_back(s); }
    void removeLast(const void* subscriber, ErasedThunk thunk);
    // The list as it stands, copied into the snapshot of this nesting depth.
    const std::vector<Sub>& beginRaise();
    void endRaise();

private:
    friend class ScopedSubscriptions;
    std::vector<Sub> subs_;
    // A deque keeps earlier snapshots in place while nested raises add levels.
    std::deque<std::vector<Sub>> snapshots_;
    std::size_t depth_ = 0;
};

// Subscriptions an owner holds until it drops them: the first few inline, so that enabling
// a component again in steady play allocates nothing. Dropping is safe whether or not each
// event still exists, and whether or not its pair is still in the list (a cleared event).
class ScopedSubscriptions {
public:
    ScopedSubscriptions() = default;
    ScopedSubscriptions(const ScopedSubscriptions&) = delete;
    ScopedSubscriptions& operator=(const ScopedSubscriptions&) = delete;
    ~ScopedSubscriptions() { dropAll(); }

    void dropAll();
    std::size_t size() const { return count_; }

private:
    template <class... Args>
    friend class Event;
    struct Held {
        Handle<Live> event;
        void* subscriber;
        EventBase::ErasedThunk thunk;
    };
    void hold(const Held& h);

    static constexpr std::size_t inlineCapacity = 4;
    std::array<Held, inlineCapacity> first_{};
    std::vector<Held> more_;  // cleared, not freed, when dropped
    std::size_t count_ = 0;
};

template <class... Args>
class Event : public EventBase {
public:
    using Thunk = void (*)(void* subscriber, Args... args);

    // Subscribe a member function of a subscriber object: event.subscribe<&Type::Method>(this).
    template <auto Method, class C>
    void subscribe(C* subscriber) {
        add(makeSub<Method>(subscriber));
    }
    template <auto Method, class C>
    void unsubscribe(C* subscriber) {
        removeLast(static_cast<const void*>(subscriber), erase(&call<Method, C>));
    }
    // Subscribes and lets `holder` drop the pair later; what a component's listen() uses.
    template <auto Method, class C>
    void subscribe(C* subscriber, ScopedSubscriptions& holder) {
        const Sub s = makeSub<Method>(subscriber);
        add(s);
        holder.hold({Handle<Live>(this), s.subscriber, s.thunk});
    }

    void raise(Args... args) {
        if (subscriberCount() == 0) return;
        for (const Sub& s : beginRaise()) {
            // A subscriber that died mid-raise is skipped rather than called through a dangling pointer.
            if (s.live.rawGeneration() != 0 && !s.live.isLive()) continue;
            reinterpret_cast<Thunk>(s.thunk)(s.subscriber, args...);
        }
        endRaise();
    }

private:
    static ErasedThunk erase(Thunk t) { return reinterpret_cast<ErasedThunk>(t); }

    template <auto Method, class C>
    static Sub makeSub(C* subscriber) {
        Sub s{const_cast<void*>(static_cast<const void*>(subscriber)), erase(&call<Method, C>), {}};
        if constexpr (std::is_base_of_v<Live, C>) s.live = Handle<Live>(static_cast<Live*>(subscriber));
        return s;
    }

    template <auto Method, class C>
    static void call(void* subscriber, Args... args) {
        (static_cast<C*>(subscriber)->*Method)(args...);
    }
};

// Test code's way to raise an owned event as its owner would; no game code defines it.
struct EventTestAccess;

// An event only its owner raises: anyone may subscribe, only `Owner` (and the tests) may raise.
template <class Owner, class... Args>
class OwnedEvent : private Event<Args...> {
public:
    using Event<Args...>::subscribe;
    using Event<Args...>::unsubscribe;
    using EventBase::subscriberCount;

private:
    friend Owner;
    friend struct EventTestAccess;
    using Event<Args...>::raise;
};

// The class a member function belongs to, so listen<&Type::Method> needs no second argument.
template <class M>
struct MemberClass;
template <class R, class C, class... P>
struct MemberClass<R (C::*)(P...)> {
    using type = C;
};
template <class R, class C, class... P>
struct MemberClass<R (C::*)(P...) noexcept> {
    using type = C;
};
template <class R, class C, class... P>
struct MemberClass<R (C::*)(P...) const> {
    using type = C;
};
template <class R, class C, class... P>
struct MemberClass<R (C::*)(P...) const noexcept> {
    using type = C;
};

}  // namespace qf
