#pragma once
// Runs the game: parses the command line, loads the project and the first scene, and
// drives the frame loop in a window or headless. Returns the process exit status.
#include "platform/app/session_tools.hpp"

namespace qf {

// `makeTools` is the tools build's: the player's build passes none, and refuses --tools.
int runGame(int argc, const char* const* argv, MakeSessionTools makeTools = nullptr);

}  // namespace qf
