#pragma once
// Scene-data bindings of contacts: the operations its object's trigger-enter and
// collision-enter notifications invoke, as a button's click does, for other sides on the
// chosen layers.
//
//   {"type": "ContactActions", "fields": {"layers": ["Player"],
//     "whenTriggerEntered": [{"target": "/Level/Finish:Meta", "call": "WinAnimation"}]}}
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class ContactActions : public Component {
public:
    LayerMask layers = LayerMask::all();  ///< layers of the other side's object that count
    Actions whenTriggerEntered;           ///< a collider of its object, or of its body, met a trigger
    Actions whenCollisionEntered;         ///< ... or touched another collider
    static void describe(Fields<ContactActions>& f);

    void triggerEntered(const Contact& contact) override;
    void collisionEntered(const Contact& contact) override;

private:
    int triggers_ = 0;  // notifications that fired, for dumps
    int collisions_ = 0;
};

}  // namespace qf
