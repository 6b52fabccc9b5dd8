// Builds a whole game session from arbitrary bytes as its first scene, over the shipped data
// folder (so the scene may copy the game's templates and name its assets), and plays a few
// frames. The first scene's path through the session's construction is the one reached here:
// bad data must end in a DataError, and nothing may be left behind that a teardown touches.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "game_types.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/app/game_session.hpp"

namespace {

// The scene file, one per process, outside the data folder as a user's own scene may be.
const std::filesystem::path& sceneFile() {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("quillfen-fuzz-session-" + std::to_string(getpid()) + ".json");
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qf::registerEngineTypes();
    qf::registerGameTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    {
        std::ofstream out(sceneFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    qf::SessionOptions options;
    options.dataDir = QF_SOURCE_DIR;
    options.scene = sceneFile().string();
    try {
        qf::GameSession session(options);
        session.runFrames(3);
        (void)session.dump();
    } catch (const qf::DataError&) {
        // Refused with a reason: what the game exits 2 with.
    }
    return 0;
}
