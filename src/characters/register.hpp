#pragma once

namespace qf {

/// Registers the character modes' input readers, joystick, characters, snake arm and ragdoll.
void registerCharacterTypes();

}  // namespace qf
