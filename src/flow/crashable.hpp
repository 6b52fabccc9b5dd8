#pragma once
// A player's body that plays out its crash before the level is lost, wherever the crash comes
// from: a collision of its own or a fail zone it enters.
#include "platform/scene/component.hpp"

namespace qf {

class Crashable : public Component {
public:
    /// Starts the crash (or keeps the one playing); false when the body loses at once instead.
    virtual bool Crash() = 0;
};

}  // namespace qf
