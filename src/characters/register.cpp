/*
 * Registers the component types of the characters folder, pairing each class with a text name. The
 * headers above are needed because registerType is instantiated with the classes themselves.
 */
#include "characters/register.hpp"

#include "characters/arm_control.hpp"
#include "characters/character.hpp"
#include "characters/floating_joystick.hpp"
#include "characters/follow_camera.hpp"
#include "characters/joystick.hpp"
#include "characters/move_between_points.hpp"
#include "characters/move_to_target.hpp"
#include "characters/move_up.hpp"
#include "characters/ragdoll_activator.hpp"
#include "characters/ragdoll_bones.hpp"
#include "characters/rigidbody_character.hpp"
#include "characters/rigidbody_interaction.hpp"
#include "characters/rotate.hpp"
#include "characters/snake_parts.hpp"
#include "characters/stair_climb.hpp"
#include "characters/swipe_dash.hpp"
#include "characters/touch_movement.hpp"
#include "characters/yard_goal.hpp"

namespace qf {

// Each name is spelled like its class, but the text is separate from it: renaming a class does not
// change the name it is registered under. Joystick and FloatingJoystick are registered one by one,
// as each has its own describe. A new component here needs both its header above and a line in
// this list.
void registerCharactersTypes() {
    registerType<TouchMovement>("TouchMovement");
    registerType<Joystick>("Joystick");
    registerType<FloatingJoystick>("FloatingJoystick");
    registerType<Character>("Character");
    registerType<RigidbodyCharacter>("RigidbodyCharacter");
    registerType<SwipeDash>("SwipeDash");
    registerType<RigidbodyInteraction>("RigidbodyInteraction");
    registerType<StairClimb>("StairClimb");
    registerType<FollowCamera>("FollowCamera");
    registerType<SnakeParts>("SnakeParts");
    registerType<ArmControl>("ArmControl");
    registerType<RagdollActivator>("RagdollActivator");
    registerType<RagdollBones>("RagdollBones");
    registerType<MoveBetweenPoints>("MoveBetweenPoints");
    registerType<MoveToTarget>("MoveToTarget");
    registerType<MoveUp>("MoveUp");
    registerType<Rotate>("Rotate");
    registerType<YardGoal>("YardGoal");
}

}  // namespace qf
