#pragma once
// Pushes the free bodies a character mover runs into.
#include "platform/physics/physics_components.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class RigidbodyInteraction : public Component, public CharacterHitHandler {
public:
    int pushPower = 1;  ///< speed given per unit of horizontal move direction

    static void describe(Fields<RigidbodyInteraction>& f);
    void characterHit(const CharacterMoverHit& hit) override;
};

}  // namespace qf
