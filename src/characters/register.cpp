#include "characters/register.hpp"

#include "characters/character.hpp"
#include "characters/joystick.hpp"
#include "characters/ragdoll.hpp"
#include "characters/snake_parts.hpp"
#include "characters/stair_climb.hpp"
#include "characters/touch_movement.hpp"

namespace qf {

void registerCharacterTypes() {
    registerType<TouchMovement>("TouchMovement");
    registerType<Joystick>("Joystick");
    registerType<FloatingJoystick>("FloatingJoystick");
    registerType<Character>("Character");
    registerType<RigidbodyCharacter>("RigidbodyCharacter");
    registerType<RigidbodyInteraction>("RigidbodyInteraction");
    registerType<StairClimb>("StairClimb");
    registerType<SnakeParts>("SnakeParts");
    registerType<ArmControl>("ArmControl");
    registerType<RagdollActivator>("RagdollActivator");
    registerType<RagdollBones>("RagdollBones");
}

}  // namespace qf
