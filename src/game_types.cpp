// Every component and asset type of the game, registered by name for scene data.
#include "game_types.hpp"

namespace qf {

void registerGameTypes() {}

}  // namespace qf
