// The game with the level maker's tools on: the player's build is the same game without them.
#include "game_types.hpp"
#include "hoops/interpolation.hpp"
#include "platform/app/app.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/tools/dev_tools.hpp"
#include "platform/tools/overlays.hpp"

int main(int argc, char** argv) {
    qf::registerEngineTypes();
    qf::registerGameTypes();
    qf::addRouteSource(&qf::followerRoutes);
    return qf::runGame(argc, argv, &qf::makeDevTools);
}
