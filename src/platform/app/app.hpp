#pragma once
// Runs the game: parses the command line, loads the project and the first scene, and
// drives the frame loop in a window or headless. Returns the process exit status.
namespace qf {

int runGame(int argc, const char* const* argv);

}  // namespace qf
