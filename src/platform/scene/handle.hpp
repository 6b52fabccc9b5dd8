#pragma once
// Handles to things that may be destroyed: scene objects, components, assets.
// A handle is a slot index and a generation; the slot forgets its target when the
// target dies, so a stale handle answers "not live" instead of touching freed memory.
#include <cassert>
#include <cstdint>
#include <vector>

namespace qf {

class Live;

// The table of live targets, one for the process (see handle.cpp for why). Single-threaded:
// worlds that run side by side share it, and so run on one thread.
class HandleSlots {
public:
    static uint32_t acquire(Live* target, uint32_t& generation);
    static void release(uint32_t index);
    static Live* lookup(uint32_t index, uint32_t generation) {
        auto& s = slots();
        if (index >= s.size()) return nullptr;
        const Slot& slot = s[index];
        return slot.generation == generation ? slot.target : nullptr;
    }

private:
    struct Slot {
        Live* target = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& slots();
    static std::vector<uint32_t>& freeList();
};

// Base of everything a handle can point at.
class Live {
public:
    Live() { slot_ = HandleSlots::acquire(this, generation_); }
    Live(const Live&) = delete;
    Live& operator=(const Live&) = delete;
    virtual ~Live() { HandleSlots::release(slot_); }

    uint32_t slotIndex() const { return slot_; }
    uint32_t slotGeneration() const { return generation_; }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) {
        if (target) {
            const Live* live = target;
            index_ = live->slotIndex();
            generation_ = live->slotGeneration();
        }
    }
    template <class U>
    requires std::is_base_of_v<T, U> Handle(const Handle<U>& other) : Handle(other.get()) {}

    T* get() const {
        if (generation_ == 0) return nullptr;
        return static_cast<T*>(HandleSlots::lookup(index_, generation_));
    }
    bool isLive() const { return get() != nullptr; }
    explicit operator bool() const { return isLive(); }
    T* operator->() const {
        T* t = get();
        assert(t && "handle used after its target was destroyed, or never set");
        return t;
    }
    T& operator*() const { return *operator->(); }
    void reset() {
        index_ = 0;
        generation_ = 0;
    }

    friend bool operator==(const Handle& a, const Handle& b) {
        return a.index_ == b.index_ && a.generation_ == b.generation_;
    }
    friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

    uint32_t rawIndex() const { return index_; }
    uint32_t rawGeneration() const { return generation_; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;  // 0: never set
};

}  // namespace qf
