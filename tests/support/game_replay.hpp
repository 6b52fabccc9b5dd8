#pragma once
// Runs the built game headless on the real data with a recorded timeline and reads the JSON
// dump it writes at the end. Needs QF_GAME_BINARY and QF_SOURCE_DIR from the test target.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace qf::testing_support {

struct GameReplay {
    int status = -1;
    nlohmann::json dump;  // discarded when the game wrote nothing readable
};

// `timeline` is a path under tests/ ("" for no input). The preference file lives in `dir`, so runs
// that share it play on from the progress the last one saved.
inline GameReplay replayGame(const std::filesystem::path& dir, const std::string& scene, const std::string& timeline,
                             int frames) {
    const std::string input = timeline.empty() ? "" : std::string(" --input ") + QF_SOURCE_DIR + "/tests/" + timeline;
    const std::string command = std::string("SDL_AUDIODRIVER=dummy ") + QF_GAME_BINARY + " --headless --scene " +
                                scene + " --data " + QF_SOURCE_DIR + input + " --frames " + std::to_string(frames) +
                                " --dump - --prefs " + (dir / "prefs.txt").string() + " --analytics " +
                                (dir / "analytics.jsonl").string() + " 2>" + (dir / "stderr.txt").string();
    GameReplay run;
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        run.status = ::pclose(pipe);
    }
    run.dump = nlohmann::json::parse(out, nullptr, false);
    return run;
}

inline const nlohmann::json* objectAt(const nlohmann::json& dump, const std::string& path) {
    for (const nlohmann::json& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

inline nlohmann::json fieldsOf(const nlohmann::json& dump, const std::string& path, const std::string& type) {
    if (const nlohmann::json* o = objectAt(dump, path))
        for (const nlohmann::json& c : (*o)["components"])
            if (c["type"] == type) return c["fields"];
    ADD_FAILURE() << "no " << type << " at " << path;
    return nlohmann::json::object();
}

}  // namespace qf::testing_support
