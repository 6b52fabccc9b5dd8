#pragma once

namespace qf {

// Registers the game's component and asset types (idempotent).
void registerGameTypes();

}  // namespace qf
