#include "game_types.hpp"
#include "platform/app/app.hpp"

int main(int argc, char** argv) {
    qf::registerGameTypes();
    return qf::runGame(argc, argv);
}
