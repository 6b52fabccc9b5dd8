#pragma once

namespace qf {

// Registers the character-mode components (the object movers) by name; idempotent.
void registerCharactersTypes();

}  // namespace qf
