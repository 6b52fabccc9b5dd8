#include "platform/scene/services.hpp"

#include <algorithm>

#include "platform/kits/analytics.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/math/random.hpp"
#include "platform/scene/world.hpp"

namespace qf {

Services::~Services() {
    // Newest first: a later service may use an earlier one until it goes.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        Entry& e = slots_[*it];
        e.destroy(e.object);
        e.object = nullptr;
    }
}

// Slot numbers name service types, like the type registry: the same in every world.
std::size_t Services::newSlot() {
    static std::size_t next = 0;
    return next++;
}

void Services::put(std::size_t slot, void* object, void (*destroy)(void*)) {
    if (slot >= slots_.size()) slots_.resize(slot + 1);
    Entry& e = slots_[slot];
    if (e.object) {
        e.destroy(e.object);
        std::erase(order_, slot);
    }
    e = {object, destroy};
    order_.push_back(slot);
}

Random& gameRandom(World& world) { return world.services().get<Random>(); }

// The kits' accessors live here, above the kits, because the services are the world's.
HapticsKit& haptics(World& world) {
    return world.services().get<HapticsKit>([] { return std::make_unique<RecordingHaptics>(); });
}

AnalyticsKit& analytics(World& world) {
    return world.services().get<AnalyticsKit>([] { return std::make_unique<FileAnalytics>(); });
}

}  // namespace qf
