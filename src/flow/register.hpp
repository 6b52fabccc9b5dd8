#pragma once

namespace qf {

/// Registers the level flow's component and asset types; safe to call again.
void registerFlowTypes();

}  // namespace qf
