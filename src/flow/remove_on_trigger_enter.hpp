#pragma once
// Hides its scene object when a collider of the chosen layers enters its trigger.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class RemoveOnTriggerEnter : public Component {
public:
    LayerMask collisionLayer;  ///< layers whose colliders make the object vanish

    static void describe(Fields<RemoveOnTriggerEnter>& f);

    void triggerEntered(const Contact& contact) override;
};

}  // namespace qf
