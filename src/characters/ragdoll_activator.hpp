#pragma once
// The ragdoll switch: when a level fails, a copy of a ragdoll template takes the animated
// character's place in the character's pose and collapses under physics; preparing the next
// attempt removes it and shows the character again.
#include <vector>

#include "characters/ragdoll_bones.hpp"
#include "platform/math/quat.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/types.hpp"

namespace qf {

/// The world's instance (World::instance): the first live one; later ones destroy their own object.
class RagdollActivator : public Component {
public:
    Handle<SceneObject> Ragdoll;                   ///< template of the posed ragdoll, with RagdollBones
    Handle<SceneObject> fallingFakeRagdoll;        ///< template of a simple falling body, with a RigidBody
    Handle<SceneObject> sittingCharacter;          ///< the animated character hidden during the switch
    std::vector<Handle<SceneObject>> normalBones;  ///< the character's bones, matching the template's

    static void describe(Fields<RagdollActivator>& f);
    void checkLoaded() const override;
    void whenCreated() override;
    void whenEnabled() override;
    void beforeFirstFrame() override;

    void ActivateRagdoll();
    void Prepare();
    void FakeRagdoll();

    SceneObject* currentCopy() const { return tmpRagdoll_.get(); }
    bool spawned() const { return spawned_; }

private:
    void SetRagdollRotations();
    void show(SceneObject& copy);

    Handle<SceneObject> tmpRagdoll_;
    Handle<RagdollBones> tmpBones_;
    std::vector<Quat> rotations_;
    // Every copy made since the last preparation, so a second switch leaves none behind.
    std::vector<Handle<SceneObject>> copies_;
    bool spawned_ = false;
};

}  // namespace qf
