// Inputs the fuzzers once broke the readers with; each must now load or fail cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../../fuzz/fuzz_scene.hpp"
#include "platform/data/scene_library.hpp"
#include "platform/input/input_timeline.hpp"
#include "platform/store/preference_store.hpp"

namespace qf {
namespace {

std::string contents(const std::filesystem::path& p) {
    // Binary mode passes the saved bytes on unchanged, so control bytes and line ends reach the
    // reader as they were stored.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::filesystem::path> cases(const char* target) {
    std::vector<std::filesystem::path> out;
    const auto dir = std::filesystem::path(QF_SOURCE_DIR) / "fuzz/regressions" / target;
    // Iterating a folder that does not exist throws, so a target without saved inputs gives an
    // empty list and its loop simply runs zero times.
    if (std::filesystem::exists(dir))
        for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path());
    return out;
}

// Replayed as the scene targets run them: with their types and their data folder.
TEST(FuzzRegressions, SceneLoaderFailsCleanly) {
    for (const char* target : {"scene_loader", "scene_dump"})
        for (const auto& file : cases(target)) {
            const std::string text = contents(file);
            // The scene is handed a pointer into text, which is declared first and so outlives it.
            // The file name goes along because a failed load has to repeat it in its error.
            fuzzing::FuzzedScene scene(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                       file.filename().string());
            if (scene.loaded)
                scene.world.runFrame(1.0f / 60.0f);
            else
                EXPECT_NE(scene.error.find(file.filename().string()), std::string::npos) << scene.error;
        }
    // Removed once the scenes of both targets are gone. A folder that was never created is no
    // error for remove_all.
    std::filesystem::remove_all(fuzzing::dataFolder());
    std::filesystem::remove_all(fuzzing::dataFolder().string() + "-outside");
}

TEST(FuzzRegressions, TimelineReaderFailsCleanly) {
    for (const auto& file : cases("input_timeline")) {
        TimelineResult r = InputTimeline::parse(contents(file), "t.txt");
        // A rejected input passes as it is; an accepted one must format into text that parses
        // again.
        if (r.ok()) {
            EXPECT_TRUE(InputTimeline::parse(r.timeline.format(), "again.txt").ok()) << file;
        }
    }
}

}  // namespace
}  // namespace qf
