#pragma once
// The command line of the game.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace qf {

struct AppOptions {
    std::string scene;  // NAME, INDEX or FILE; empty: build index 0
    bool headless = false;
    bool fixedStep = false;  // 1/60 s a frame in a window too, as headless
    int frames = -1;         // -1: until the window closes (headless: 600)
    uint64_t seed = 1;
    bool seedGiven = false;  // without --seed a window run that replays nothing seeds from the clock
    std::string input;       // input timeline to replay
    std::string record;      // input timeline to write
    std::string prefs;       // preference file
    std::string analytics;   // analytics file
    std::string dump;        // state dump after the last frame; "-" for standard output
    std::string dataDir;     // folder holding scenes/
    std::string screenshot;  // PNG of one frame
    int screenshotFrame = -1;
    int width = 540, height = 960;
    bool showFps = false;
    bool tools = false;
    bool help = false;
};

const char* usageText();

// The seed a run plays with: the one given, else 1 headless and in replays (they must repeat
// exactly), else `clock`, so that each launch of a window gets a new layout.
uint64_t sessionSeed(const AppOptions& options, uint64_t clock);

// Either the options or a message saying what is wrong with the arguments.
std::variant<AppOptions, std::string> parseCommandLine(int argc, const char* const* argv);

// What is wrong with the output files named (--dump, --record, --screenshot): a folder that is
// missing or not writable, or a folder where the file should be. Nothing is created.
std::optional<std::string> checkOutputFiles(const AppOptions& options);

}  // namespace qf
