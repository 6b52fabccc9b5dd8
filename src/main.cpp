/*
 * Registers engine types, then game types, adds the follower's routes as a source, and hands over
 * to the game loop, whose result becomes the exit code.
 */
#include "game_types.hpp"
#include "platform/app/app.hpp"
#include "platform/app/engine_systems.hpp"
#include "hoops/interpolation.hpp"
#include "platform/tools/overlays.hpp"

int main(int argc, char** argv) {
    qf::registerEngineTypes();
    qf::registerGameTypes();
    qf::addRouteSource(&qf::followerRoutes);
    return qf::runGame(argc, argv);
}
