#pragma once
// The services a running game shares: audio output, render settings, the interface screen, the
// random generator, the haptics and analytics kits. Each world reaches its own set (a session's
// engine hands its set to the world it runs), so two sessions in one process share nothing.
// Components reach them through the free accessors of each module, given their world
// (gameRandom(world()), haptics(world()), renderSettings(world()), ...).
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace qf {

class Random;

class Services {
public:
    Services() = default;
    ~Services();  // destroys the services newest first
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    /// The service of type T, made by `make()` (a std::unique_ptr<T>) the first time it is asked for.
    template <class T, class Make>
    T& get(Make&& make) {
        const std::size_t slot = slotOf<T>();
        if (slot < slots_.size() && slots_[slot].object) return *static_cast<T*>(slots_[slot].object);
        T& made = *make().release();
        put(slot, &made, [](void* p) { delete static_cast<T*>(p); });
        return made;
    }
    template <class T>
    T& get() {
        return get<T>([] { return std::make_unique<T>(); });
    }
    /// The service of type T, or null when none was made yet.
    template <class T>
    T* find() {
        const std::size_t slot = slotOf<T>();
        return slot < slots_.size() ? static_cast<T*>(slots_[slot].object) : nullptr;
    }
    /// Puts `service` in place of the one of type T (a derived type counts as T).
    template <class T>
    T& set(std::unique_ptr<T> service) {
        T& placed = *service.release();
        put(slotOf<T>(), &placed, [](void* p) { delete static_cast<T*>(p); });
        return placed;
    }

private:
    struct Entry {
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
    };
    static std::size_t newSlot();
    template <class T>
    static std::size_t slotOf() {
        static const std::size_t slot = newSlot();
        return slot;
    }
    void put(std::size_t slot, void* object, void (*destroy)(void*));

    std::vector<Entry> slots_;
    std::vector<std::size_t> order_;  // slots in the order their services were made
};

class World;

/// The game's one seeded random generator, of the world's services.
Random& gameRandom(World& world);

}  // namespace qf
