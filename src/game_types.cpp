// Every component and asset type of the game, registered by name for scene data.
#include "game_types.hpp"

#include "characters/register.hpp"
#include "ending/register.hpp"
#include "feedback/register.hpp"
#include "flow/register.hpp"
#include "hoops/register.hpp"
#include "shooting/register.hpp"

namespace qf {

void registerGameTypes() {
    registerFlowTypes();
    registerFeedbackTypes();
    registerHoopsTypes();
    registerEndingTypes();
    registerCharactersTypes();
    registerShootingTypes();
}

}  // namespace qf
