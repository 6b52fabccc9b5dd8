#pragma once
// Whether the keys that bend the rules (the cannon's S handing out the next turn, say) work:
// only in the level maker's sessions and in those that record or replay a timeline, never in a
// player's.
#include "platform/scene/services.hpp"
#include "platform/scene/world.hpp"

namespace qf {

struct DebugKeys {
    bool on = false;
};

/// The world's setting; off when nothing set it.
inline bool debugKeysOn(const World& world) {
    const DebugKeys* keys = world.services().find<DebugKeys>();
    return keys && keys->on;
}

}  // namespace qf
