#pragma once

namespace qf {

/// Registers the level end's component types; safe to call again.
void registerEndingTypes();

}  // namespace qf
