#include "platform/app/app.hpp"

int main(int argc, char** argv) { return qf::runGame(argc, argv); }
