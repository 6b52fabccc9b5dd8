#pragma once
// A static event: an ordered list of (subscriber, handler) pairs that outlives scenes.
// Subscribing appends (duplicates allowed, each runs); unsubscribing removes the last
// equal pair; a raise runs over the list as it stood when the raise began, so handlers
// may subscribe or unsubscribe anyone during it and the change counts from the next raise.
#include <deque>
#include <type_traits>
#include <vector>

#include "platform/scene/handle.hpp"

namespace qf {

template <class... Args>
class Event {
public:
    using Thunk = void (*)(void* subscriber, Args... args);

    // Subscribe a member function of a subscriber object: event.subscribe<&Type::Method>(this).
    template <auto Method, class C>
    void subscribe(C* subscriber) {
        subs_.push_back(makeSub<Method>(subscriber));
    }
    template <auto Method, class C>
    void unsubscribe(C* subscriber) {
        removeLast(makeSub<Method>(subscriber));
    }

    void raise(Args... args) {
        if (subs_.empty()) return;
        if (snapshots_.size() <= depth_) snapshots_.emplace_back();
        // A deque keeps earlier snapshots in place while nested raises add levels.
        std::vector<Sub>& snapshot = snapshots_[depth_++];
        snapshot.assign(subs_.begin(), subs_.end());
        for (const Sub& s : snapshot) {
            // A subscriber that died mid-raise is skipped rather than called through a dangling pointer.
            if (s.live.rawGeneration() != 0 && !s.live.isLive()) continue;
            s.thunk(s.subscriber, args...);
        }
        snapshot.clear();
        --depth_;
    }

    std::size_t subscriberCount() const { return subs_.size(); }
    void clear() { subs_.clear(); }

private:
    struct Sub {
        void* subscriber;
        Thunk thunk;
        Handle<Live> live;
        bool operator==(const Sub& o) const { return subscriber == o.subscriber && thunk == o.thunk; }
    };

    template <auto Method, class C>
    static Sub makeSub(C* subscriber) {
        Sub s{const_cast<void*>(static_cast<const void*>(subscriber)), &call<Method, C>, {}};
        if constexpr (std::is_base_of_v<Live, C>) s.live = Handle<Live>(static_cast<Live*>(subscriber));
        return s;
    }

    template <auto Method, class C>
    static void call(void* subscriber, Args... args) {
        (static_cast<C*>(subscriber)->*Method)(args...);
    }

    void removeLast(const Sub& s) {
        for (auto it = subs_.rbegin(); it != subs_.rend(); ++it) {
            if (*it == s) {
                subs_.erase(std::next(it).base());
                return;
            }
        }
    }

    std::vector<Sub> subs_;
    std::deque<std::vector<Sub>> snapshots_;
    std::size_t depth_ = 0;
};

}  // namespace qf
