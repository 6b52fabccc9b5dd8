/*
 * Tests the layer of whatever enters the trigger against a mask and switches its own object off on
 * a match.
 */
#include "flow/remove_on_trigger_enter.hpp"

#include "platform/scene/scene_object.hpp"

namespace qf {

void RemoveOnTriggerEnter::describe(Fields<RemoveOnTriggerEnter>& f) {
    f.set("collisionLayer", &RemoveOnTriggerEnter::collisionLayer);
}

void RemoveOnTriggerEnter::triggerEntered(const Contact& contact) {
    const SceneObject* other = contact.otherObject.get();
    // Deactivates rather than destroys, and ignores a contact whose other object is gone.
    if (other && collisionLayer.contains(other->layer())) object().setActive(false);
}

}  // namespace qf
