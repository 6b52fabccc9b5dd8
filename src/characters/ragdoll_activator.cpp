/*
 * Swaps the animated character for a physics copy of a template and back again. ActivateRagdoll
 * copies the template, poses the copy from the character's bones and hands it to show, which hides
 * the character and reveals the copy; FakeRagdoll uses the same show for a simpler body without
 * posing. Every copy is recorded in copies_, so that Prepare can destroy them all, show the
 * character and clear spawned_ for the next attempt.
 */
#include "characters/ragdoll_activator.hpp"

#include <algorithm>

#include "characters/ragdoll_bones.hpp"
#include "flow/game_manager.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void RagdollActivator::describe(Fields<RagdollActivator>& f) {
    f.set("Ragdoll", &RagdollActivator::Ragdoll);
    f.set("fallingFakeRagdoll", &RagdollActivator::fallingFakeRagdoll);
    f.set("sittingCharacter", &RagdollActivator::sittingCharacter);
    f.state("tmpRagdoll", &RagdollActivator::tmpRagdoll_);
    f.state("tmpBones", &RagdollActivator::tmpBones_);
    f.set("normalBones", &RagdollActivator::normalBones);
    f.state("spawned", &RagdollActivator::spawned_);
    f.operation("ActivateRagdoll", &RagdollActivator::ActivateRagdoll);
    f.operation("Prepare", &RagdollActivator::Prepare);
    f.operation("FakeRagdoll", &RagdollActivator::FakeRagdoll);
}

void RagdollActivator::checkLoaded() const {
    requireSet(Ragdoll, "Ragdoll");
    requireSet(sittingCharacter, "sittingCharacter");
    requireEntries(normalBones, "normalBones");
    const RagdollBones* bones = Ragdoll->component<RagdollBones>();
    if (!bones) throw DataError("fields.Ragdoll: the template has no RagdollBones");
    // Bones are paired by index, so the character needs at least as many entries as the template;
    // extra entries are allowed and go unused.
    if (bones->bones.size() > normalBones.size())
        throw DataError("fields.normalBones: " + std::to_string(normalBones.size()) + " entries, but the ragdoll has " +
                        std::to_string(bones->bones.size()) + " bones to pose");
    if (fallingFakeRagdoll.isLive() && !fallingFakeRagdoll->component<RigidBody>())
        throw DataError("fields.fallingFakeRagdoll: the template has no RigidBody");
}

void RagdollActivator::whenCreated() { world().publish(*this, InstancePolicy::FirstOnly); }

void RagdollActivator::whenEnabled() {
    listen<&RagdollActivator::Prepare>(world().events<GameManagerEvents>().OnPrepareLevel);
    listen<&RagdollActivator::ActivateRagdoll>(world().events<GameManagerEvents>().OnLevelFail);
}

void RagdollActivator::beforeFirstFrame() {
    // Room for the pose is set aside before play, so the switch itself need not grow the vector
    // while the list keeps its length.
    rotations_.reserve(normalBones.size());
    copies_.reserve(4);
}

void RagdollActivator::show(SceneObject& copy) {
    tmpRagdoll_ = &copy;
    copies_.emplace_back(&copy);
    if (SceneObject* character = sittingCharacter.get()) character->setActive(false);
    copy.setActive(true);
}

void RagdollActivator::ActivateRagdoll() {
    // One posed ragdoll per attempt: further calls do nothing until Prepare clears the flag.
    if (spawned_) return;
    SceneObject* source = Ragdoll.get();
    const SceneObject* character = sittingCharacter.get();
    if (!source || !character) return;
    // Set only once both objects are known to be there, so a call that found one missing does not
    // use up the attempt.
    spawned_ = true;
    source->setPosition(character->position());
    // Made inactive, posed, then shown: its physics starts from the character's pose.
    const bool wasActive = source->activeSelf();
    source->setActive(false);
    SceneObject& copy = world().copy(*source);
    // The template gets its own active state back; it was switched off only for the copying.
    source->setActive(wasActive);
    // Must come before SetRagdollRotations, which reaches the copy's bones through this handle.
    tmpBones_ = copy.component<RagdollBones>();
    SetRagdollRotations();
    tmpRagdoll_ = &copy;
    show(copy);
}

void RagdollActivator::SetRagdollRotations() {
    rotations_.clear();
    // A lost bone still takes a slot, with no rotation, so that rotations_[i] keeps belonging to
    // normalBones[i].
    for (const auto& bone : normalBones) rotations_.push_back(bone.isLive() ? bone->rotation() : Quat::identity());
    RagdollBones* bones = tmpBones_.get();
    if (!bones) return;
    // Where the character's bones are too, not only how they turn: the copy's own layout is
    // unturned, so a character facing sideways would otherwise fold its limbs onto the wrong
    // sides. And moving as the character moved, so a runner does not stop dead as it falls.
    const SceneObject* character = sittingCharacter.get();
    const RigidBody* carrier = character ? character->component<RigidBody>() : nullptr;
    // Without a rigid body on the character the bones start at rest.
    const Vec3 velocity = carrier ? carrier->velocity() : Vec3{};
    // A template listing more bones than the character has poses only those it can match.
    const std::size_t count = std::min(bones->bones.size(), rotations_.size());
    for (std::size_t i = 0; i < count; ++i) {
        SceneObject* bone = bones->bones[i].get();
        if (!bone) continue;
        // When the character's bone is gone, the copy's bone keeps its own position but still
        // takes the identity rotation stored for it.
        if (const SceneObject* own = normalBones[i].get()) bone->setPosition(own->position());
        bone->setRotation(rotations_[i]);
        if (RigidBody* body = bone->component<RigidBody>()) body->setVelocity(velocity);
    }
}

// Neither tests nor sets spawned_, so each call that finds its template and character adds another
// copy, and ActivateRagdoll can still follow it.
void RagdollActivator::FakeRagdoll() {
    SceneObject* source = fallingFakeRagdoll.get();
    const SceneObject* character = sittingCharacter.get();
    if (!source || !character) return;
    source->setPosition(character->position());
    SceneObject& copy = world().copy(*source);
    // The gravity vector serves as the starting velocity, as if the body had already fallen for
    // one second.
    if (RigidBody* body = copy.component<RigidBody>(); body && hasPhysics(world()))
        body->setVelocity(physics(world()).gravity());
    show(copy);
}

void RagdollActivator::Prepare() {
    // Goes through handles, so a copy already destroyed elsewhere is skipped.
    for (const auto& copy : copies_)
        if (SceneObject* o = copy.get()) world().destroy(*o);
    copies_.clear();
    tmpRagdoll_.reset();
    tmpBones_.reset();
    if (SceneObject* character = sittingCharacter.get()) character->setActive(true);
    spawned_ = false;
}

}  // namespace qf
