/*
 * Checks that analytics events are kept in memory and, when a path is given, appended to a file as
 * lines of JSON. The file tests run once with lines written directly and once with a writer
 * thread, and both must give the same result. With the thread, flush() has to come before the file
 * or the log is looked at, because the lines may still be waiting. Closing the kit writes what is
 * left.
 */
#include "platform/kits/analytics.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../support/temp_folder.hpp"
#include "platform/backend/file_storage.hpp"
#include "platform/kits/log.hpp"

namespace qf {
namespace {

namespace fs = std::filesystem;
using testing_support::readText;
using testing_support::TempFolder;

std::vector<std::string> readLines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each case runs with the lines written where the events are recorded, and by a writer thread.
TEST(Analytics, EventsAreAppendedAsOneJsonLineEach) {
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "written by a thread" : "written at once");
        TempFolder folder("qf-kits");
        FileStorage files;
        // The test does not create the folder "deeper"; the kit has to do so before it can open
        // the file.
        const fs::path file = folder.path() / "deeper" / "analytics.jsonl";
        double now = 12.5;
        {
            FileAnalytics kit(files, file);
            if (background) kit.writeInBackground();
            // The clock reads now by reference, so setting it to 20.0 below changes the time of
            // the next event.
            kit.setClock([&now] { return now; });
            kit.levelStart("3");
            now = 20.0;
            // The quote and the line break must be escaped, or this event would no longer be a
            // single valid line.
            kit.levelEnd(true, 0.1f, "3", {{"mode", "hoops"}, {"a\"b", "line\nbreak"}});
            // Written per line: readable before the kit closes.
            kit.flush();
            EXPECT_EQ(readLines(file).size(), 2u);
            ASSERT_EQ(kit.events().size(), 2u);
            EXPECT_EQ(kit.events()[1].extra.size(), 2u);
        }
        {
            // A new run appends, and what waits is written before the kit goes.
            FileAnalytics again(files, file);
            if (background) again.writeInBackground();
            // This kit has no clock set, which is why the third line carries the time 0.0.
            again.levelEnd(false, 3.0f, "4");
        }

        const std::vector<std::string> lines = readLines(file);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], R"({"event":"levelStart","level":"3","time":12.5})");
        EXPECT_EQ(lines[2], R"({"event":"levelEnd","level":"4","time":0.0,"completed":false,"score":3.0,"extra":{}})");
        const auto end = nlohmann::json::parse(lines[1]);
        EXPECT_EQ(end["event"], "levelEnd");
        EXPECT_EQ(end["completed"], true);
        EXPECT_EQ(end["time"], 20.0);
        EXPECT_EQ(end["extra"]["a\"b"], "line\nbreak");
        // Widened to double, 0.1f would print as 0.10000000149011612.
        EXPECT_NE(lines[1].find(R"("score":0.1,)"), std::string::npos) << "float written at its own precision";
    }
}

TEST(Analytics, UnwritableFileWarnsOnceAndKeepsEventsInMemory) {
    TempFolder folder("qf-kits");
    FileStorage files;
    // A plain file used as a parent folder makes opening fail. On Linux /dev/full opens normally
    // but refuses each write for lack of space, which reaches the other failure.
    std::ofstream(folder.path() / "plain-file") << "x";
    const std::vector<std::pair<const char*, fs::path>> targets = {
        {"cannot open", folder.path() / "plain-file" / "analytics.jsonl"},
        {"cannot write", "/dev/full"},
    };
    for (const bool background : {false, true}) {
        for (const auto& [name, target] : targets) {
            SCOPED_TRACE(std::string(name) + (background ? ", written by a thread" : ""));
            LogCapture log;
            FileAnalytics kit(files, target);
            if (background) kit.writeInBackground();
            kit.levelStart("1");
            kit.levelEnd(true, 1.0f, "1");
            kit.levelStart("2");
            // Makes sure the writer thread has met the failure before the checks read the flag and
            // the log.
            kit.flush();
            EXPECT_EQ(kit.events().size(), 3u);
            EXPECT_FALSE(kit.writingFile());
            EXPECT_EQ(log.count(LogLevel::Warning), 1u);
            EXPECT_TRUE(log.contains(LogLevel::Warning, target.string()));
            EXPECT_TRUE(log.contains(LogLevel::Warning, name));
        }
    }
}

TEST(Analytics, WithoutAFileEventsStayInMemory) {
    FileAnalytics kit;
    kit.levelStart("1");
    EXPECT_EQ(kit.events().size(), 1u);
    EXPECT_TRUE(kit.path().empty());
    EXPECT_FALSE(kit.writingFile());
}

}  // namespace
}  // namespace qf
