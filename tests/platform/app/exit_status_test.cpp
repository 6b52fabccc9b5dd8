// The built game's exit status when its inputs or outputs are unusable: 2 and a reason before
// the run for bad arguments, 1 when the run's progress could not be written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using qf::testing_support::TempFolder;

struct Outcome {
    int status;
    std::string errors;
};

// Runs a few headless frames of a flow scene with the given extra arguments, after `prefix`
// (shell commands that set up the process), and collects what it says on stderr.
Outcome runGame(const fs::path& dir, const std::string& prefix, const std::vector<std::string>& args) {
    std::string command = prefix +
                          "SDL_AUDIODRIVER=dummy exec " QF_GAME_BINARY " --headless --frames 5 --scene flow_a --data " +
                          std::string(QF_SOURCE_DIR) + " --prefs " + (dir / "prefs.txt").string() + " --analytics " +
                          (dir / "analytics.jsonl").string();
    for (const std::string& a : args) command += " '" + a + "'";
    // Errors come through a pipe: a file would be cut by a file-size limit too.
    command = "(" + command + ") 2>&1 >/dev/null";
    Outcome out{-1, ""};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.errors.append(chunk, got);
    const int raw = ::pclose(pipe);
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

TEST(ExitStatus, UnusableInputsAndOutputsAreReportedWithTheirReason) {
    TempFolder dir("qf-exit");
    const fs::path file = dir.path() / "file";
    const fs::path folder = dir.path() / "folder";
    const fs::path missing = dir.path() / "missing";
    const fs::path device = dir.path() / "null";
    { std::ofstream(file) << "x"; }
    fs::create_directories(folder);
    // The null device's own numbers: what `--prefs /dev/null` meets, without risking the real one.
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Fails once every object exists: the session's constructor once left freed systems behind.
    const fs::path badScene = dir.path() / "bad.json";
    {
        std::ofstream(badScene)
            << R"({"name":"x","objects":[{"name":"a","components":[{"type":"MeshRenderer","fields":{"mesh":"nope"}}]}]})";
    }

    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string message;
        std::string prefix = "";
    };
    const std::vector<Case> cases = {
        // Refused before the run, which never starts and so never saves.
        {"input is a folder",
         {"--input", folder.string()},
         2,
         folder.string() + ": is a folder, not an input timeline"},
        // One waited for a writer for ever, the other was read until memory ran out.
        {"input is a FIFO", {"--input", fifo.string()}, 2, fifo.string() + ": is a FIFO, not a regular file"},
        {"input never ends", {"--input", "/dev/zero"}, 2, "/dev/zero: is a character device, not a regular file"},
        {"first scene refused",
         {"--scene", badScene.string()},
         2,
         badScene.string() + ": /a:MeshRenderer: fields.mesh: unknown mesh 'nope'"},
        {"dump into a missing folder",
         {"--dump", (missing / "d.json").string()},
         2,
         "--dump " + (missing / "d.json").string() + ": the folder " + missing.string() + " does not exist"},
        {"record into a missing folder", {"--record", (missing / "r.txt").string()}, 2, "does not exist"},
        {"screenshot into a missing folder", {"--screenshot", (missing / "s.png").string()}, 2, "does not exist"},
        {"dump onto a folder", {"--dump", folder.string()}, 2, "--dump " + folder.string() + ": is a folder"},
        {"record under a file", {"--record", (file / "r.txt").string()}, 2, file.string() + " is not a folder"},
        {"frames beyond an int", {"--frames", "99999999999"}, 2, "--frames takes at most 2147483647"},
        {"seed beyond 64 bits", {"--seed", "99999999999999999999"}, 2, "--seed takes at most 18446744073709551615"},
        // The run is sound but its progress could not be kept.
        {"store under a file", {"--prefs", (file / "prefs.txt").string()}, 1, "the preferences could not be written"},
        {"store on a device", {"--prefs", device.string()}, 1, "a character device, not a regular file"},
        {"disk full", {}, 1, "the preferences could not be written", "trap '' XFSZ; ulimit -f 0; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.args.size() > 1 && c.args[1] == device.string() && !haveDevice) continue;  // needs privileges
        fs::remove(dir.path() / "prefs.txt");
        const Outcome out = runGame(dir.path(), c.prefix, c.args);
        EXPECT_EQ(out.status, c.status) << out.errors;
        EXPECT_NE(out.errors.find(c.message), std::string::npos) << out.errors;
        if (c.status == 2) {
            EXPECT_FALSE(fs::exists(dir.path() / "prefs.txt")) << "the run started";
        }
    }
    EXPECT_FALSE(fs::exists(missing)) << "a check created the folder it found missing";
    if (haveDevice) {
        struct stat info {};
        ASSERT_EQ(::lstat(device.c_str(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device was replaced";
    }
}

}  // namespace
