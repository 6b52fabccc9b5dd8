#include "platform/scene/handle.hpp"

namespace qf {

// The process's table: a handle is taken and checked with no world at hand (assets, events,
// physics user values), and its slot numbers never reach play or dumps.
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
