#pragma once
// Tests raise an owned event as its owner would, to see how its listeners answer.
#include "platform/scene/event.hpp"

namespace qf {

struct EventTestAccess {
    template <class Owner, class... Args>
    static void raise(OwnedEvent<Owner, Args...>& event, Args... args) {
        event.raise(args...);
    }
};

template <class Owner, class... Args>
void raiseAsOwner(OwnedEvent<Owner, Args...>& event, Args... args) {
    EventTestAccess::raise(event, args...);
}

}  // namespace qf
