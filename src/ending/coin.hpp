#pragma once
// The marker coins may carry.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

/// Marks a coin object; coins are recognised by their layer, not by this.
class Coin : public Component {
public:
    static void describe(Fields<Coin>&) {}
};

}  // namespace qf
