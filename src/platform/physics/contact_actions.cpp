/*
 * Turns contact notifications into configured actions: each handler filters by the other object's
 * layer, counts the contact, then invokes its own list.
 */
#include "platform/physics/contact_actions.hpp"

#include "platform/scene/scene_object.hpp"

namespace qf {

namespace {
// A contact whose other object is gone never counts, whatever the layers.
bool counts(const LayerMask& layers, const Contact& contact) {
    const SceneObject* other = contact.otherObject.get();
    return other && layers.contains(other->layer());
}
}  // namespace

void ContactActions::describe(Fields<ContactActions>& f) {
    f.set("layers", &ContactActions::layers);
    f.set("whenTriggerEntered", &ContactActions::whenTriggerEntered);
    f.set("whenCollisionEntered", &ContactActions::whenCollisionEntered);
    f.state("triggers", &ContactActions::triggers_);
    f.state("collisions", &ContactActions::collisions_);
}

void ContactActions::triggerEntered(const Contact& contact) {
    if (!counts(layers, contact)) return;
    // Counted before the actions run, and even when the list is empty.
    ++triggers_;
    invokeActions(whenTriggerEntered);
}

void ContactActions::collisionEntered(const Contact& contact) {
    if (!counts(layers, contact)) return;
    ++collisions_;
    invokeActions(whenCollisionEntered);
}

}  // namespace qf
