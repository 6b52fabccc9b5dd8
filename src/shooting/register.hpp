#pragma once

namespace qf {

// Registers the shooting-mode components (cannon, border, ballistics, goal) by name; idempotent.
void registerShootingTypes();

}  // namespace qf
