#include "platform/scene/event.hpp"

#include <cassert>

namespace qf {

void EventBase::removeLast(const void* subscriber, ErasedThunk thunk) {
    for (auto it = subs_.rbegin(); it != subs_.rend(); ++it) {
        if (it->subscriber == subscriber && it->thunk == thunk) {
            subs_.erase(std::next(it).base());
            return;
        }
    }
}

// Room for a scene's listeners and for the first raise's copy of them, made with the event
// (events outlive scenes), so the first raise in play and a growing list allocate nothing.
EventBase::EventBase() {
    constexpr std::size_t kListeners = 32;
    subs_.reserve(kListeners);
    snapshots_.emplace_back().reserve(kListeners);
}

const std::vector<EventBase::Sub>& EventBase::beginRaise() {
    if (snapshots_.size() <= depth_) snapshots_.emplace_back();
    std::vector<Sub>& snapshot = snapshots_[depth_++];
    snapshot.assign(subs_.begin(), subs_.end());
    return snapshot;
}

void EventBase::endRaise() {
    assert(depth_ > 0);
    snapshots_[--depth_].clear();
}

void ScopedSubscriptions::hold(const Held& h) {
    if (count_ < inlineCapacity)
        first_[count_] = h;
    else
        more_.push_back(h);
    ++count_;
}

void ScopedSubscriptions::dropAll() {
    auto drop = [](const Held& h) {
        // An event that no longer exists (a local one, or static teardown) has nothing to drop.
        if (Live* e = h.event.get()) static_cast<EventBase*>(e)->removeLast(h.subscriber, h.thunk);
    };
    for (std::size_t i = 0; i < count_ && i < inlineCapacity; ++i) drop(first_[i]);
    for (const Held& h : more_) drop(h);
    more_.clear();
    count_ = 0;
}

}  // namespace qf
