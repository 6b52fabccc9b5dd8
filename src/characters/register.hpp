#pragma once

namespace qf {

// Registers the character modes' components by name: the input readers, joystick, characters,
// snake arm, ragdoll and the object movers; idempotent.
void registerCharactersTypes();

}  // namespace qf
