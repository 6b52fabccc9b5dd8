/*
 * Describes the bone list as a settable field, through which a ragdoll template supplies the bones
 * to be posed.
 */
#include "characters/ragdoll_bones.hpp"

#include "flow/game_manager.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/scene/required.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void RagdollBones::describe(Fields<RagdollBones>& f) { f.set("bones", &RagdollBones::bones); }

}  // namespace qf
