#include "platform/scene/handle.hpp"

namespace qf {

// One table for the process, not one per world:
// - A handle is checked with no world at hand: get() takes nothing, and handles are held by
//   assets, event subscriber lists and the physics library's user values, which know no world.
// - Not every target belongs to a world: assets and materials are made by loaders and in code.
// - A table per world would put its pointer in every handle, twice the size, and add a load to
//   every get(), the commonest call of a frame.
// What worlds share is only the numbering: a slot holds one target and its generation, so a
// handle reaches only what it was made from. Slot numbers never reach play, any ordering or
// dumps (orders follow the serials a world and its systems hand out), so two worlds side by side
// play exactly as each does alone, although their slot numbers differ from a lone run's.
std::vector<HandleSlots::Slot>& HandleSlots::slots() {
    static std::vector<Slot> s;
    return s;
}

std::vector<uint32_t>& HandleSlots::freeList() {
    static std::vector<uint32_t> f;
    return f;
}

uint32_t HandleSlots::acquire(Live* target, uint32_t& generation) {
    auto& s = slots();
    auto& f = freeList();
    uint32_t index;
    if (!f.empty()) {
        index = f.back();
        f.pop_back();
    } else {
        index = static_cast<uint32_t>(s.size());
        s.push_back({});
    }
    s[index].target = target;
    // A reused slot keeps the generation that release() raised: after 5 it hands out 6, so handles
    // holding 5 no longer match.
    generation = s[index].generation;
    return index;
}

void HandleSlots::release(uint32_t index) {
    auto& s = slots();
    s[index].target = nullptr;
    // A new generation makes every handle to the old target stale; 0 stays reserved.
    if (++s[index].generation == 0) s[index].generation = 1;
    freeList().push_back(index);
}

}  // namespace qf
