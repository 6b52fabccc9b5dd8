// The file watch of hot reload sees every way a watched file changes, including a file swapped
// for another of the same size and time by a rename, as an editor or a generator may do.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "../../support/temp_folder.hpp"
#include "platform/tools/file_watch.hpp"

namespace qf {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;
using testing_support::writeText;

TEST(FileWatch, SeesEditsRemovalsAndSwaps) {
    TempFolder dir("qf-watch");
    const fs::path file = dir.path() / "template.json";
    const fs::path other = dir.path() / "other.json";
    struct Case {
        const char* name;
        std::function<void()> change;  // empty: nothing happens
    };
    const Case cases[] = {
        {"untouched", {}},
        {"edited in place", [&] { writeText(file, "{\"radius\": 1.50}"); }},
        // Same size, same modification time: only which file it is tells them apart.
        {"swapped by a rename",
         [&] {
             writeText(other, "{\"radius\": 1.75}");
             fs::last_write_time(other, fs::last_write_time(file));
             fs::rename(other, file);
         }},
        {"removed", [&] { fs::remove(file); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(file, "{\"radius\": 1.25}");
        FileWatch watch;
        watch.watch({file});
        if (c.change) c.change();
        EXPECT_EQ(watch.changed(), bool(c.change));
        EXPECT_FALSE(watch.changed()) << "a change is told once";
    }
}

}  // namespace
}  // namespace qf
