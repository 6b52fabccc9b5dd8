#pragma once

namespace qf {

/// Registers the interface components and the sprite asset type; safe to call again.
void registerInterfaceTypes();

}  // namespace qf
