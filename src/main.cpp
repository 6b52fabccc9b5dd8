/*
 * Registers the engine's types, then the game's, before the game loop runs.
 */
#include "game_types.hpp"
#include "platform/app/app.hpp"
#include "platform/app/engine_systems.hpp"

int main(int argc, char** argv) {
    qf::registerEngineTypes();
    qf::registerGameTypes();
    return qf::runGame(argc, argv);
}
