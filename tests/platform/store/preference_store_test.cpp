#include "platform/store/preference_store.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../alloc/heap_counter.hpp"
#include "platform/kits/log.hpp"
#include "store_fixture.hpp"

namespace qf::storetest {
namespace {

TEST(PreferenceStore, RoundTripKeepsEveryKeyAndValue) {
    TempFolder folder("qf-store");
    const fs::path file = folder.path() / "nested" / "prefs.txt";
    const std::vector<std::pair<std::string, std::int32_t>> values = {
        {"level", 7},
        {"coins", INT32_MAX},
        {"highscore", INT32_MIN},
        {"with space", -1},
        {"per%cent", 0},
        {"tab\tand\nnewline", 42},
        {"\xC3\xBC"
         "ber",
         3},
        {"end", 5},
    };
    PreferenceStore store = PreferenceStore::openFile(gFiles, file);
    for (const auto& [key, value] : values) store.setInt(key, value);
    ASSERT_TRUE(store.save());
    EXPECT_FALSE(store.changed());

    PreferenceStore loaded;
    std::string warning;
    ASSERT_TRUE(loaded.load(gFiles, file, warning)) << warning;
    EXPECT_EQ(loaded.entries(), store.entries());
    EXPECT_FALSE(loaded.changed());
    std::vector<std::string> names;
    for (const auto& [name, what] : contentsOf(file.parent_path())) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"prefs.txt", "prefs.txt.lock"})) << "a temporary file was left";
}

TEST(PreferenceStore, FileIsSortedPlainTextWithCountAndChecksum) {
    TempFolder folder("qf-store");
    const fs::path file = folder.path() / "prefs.txt";
    PreferenceStore store = PreferenceStore::openFile(gFiles, file);
    store.setInt("level", 7);
    store.setInt("coins", 120);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(readText(file), sealed("coins 120\nlevel 7\n", 2));
}

TEST(PreferenceStore, GetHasAndChangedFlag) {
    TempFolder folder("qf-store");
    const fs::path file = folder.path() / "prefs.txt";
    PreferenceStore store = PreferenceStore::openFile(gFiles, file);
    EXPECT_FALSE(store.changed());
    EXPECT_FALSE(store.hasKey("coins"));
    EXPECT_EQ(store.getInt("coins"), 0);
    EXPECT_EQ(store.getInt("coins", 5), 5);

    store.setInt("coins", 0);  // a new key counts as a change even with the default value
    EXPECT_TRUE(store.changed());
    EXPECT_TRUE(store.hasKey("coins"));
    EXPECT_EQ(store.getInt("coins", 5), 0);
    ASSERT_TRUE(store.save());

    store.setInt("coins", 0);
    EXPECT_FALSE(store.changed()) << "writing the same value is no change";
    // Nothing changed, so save must not write: a removed file stays removed.
    fs::remove(file);
    EXPECT_TRUE(store.save());
    EXPECT_FALSE(fs::exists(file));

    store.deleteKey("missing");
    store.setInt("coins", 0);
    EXPECT_FALSE(store.changed());
    store.setInt("coins", 1);
    EXPECT_TRUE(store.changed());
    ASSERT_TRUE(store.save());
    store.deleteKey("coins");
    EXPECT_TRUE(store.changed());
    EXPECT_FALSE(store.hasKey("coins"));
    ASSERT_TRUE(store.save());
    store.deleteAll();
    EXPECT_FALSE(store.changed()) << "clearing an empty store is no change";
}

TEST(PreferenceStore, EmptyKeyIsRefused) {
    LogCapture log;
    PreferenceStore store;
    store.setInt("", 3);
    EXPECT_FALSE(store.hasKey(""));
    EXPECT_FALSE(store.changed());
    EXPECT_TRUE(log.contains(LogLevel::Error, "empty key"));
}

TEST(PreferenceStore, ExistingKeysAreReadAndWrittenWithoutAllocating) {
    PreferenceStore store;
    store.setInt("a key long enough to defeat any small string buffer", 1);
    const std::string_view key = "a key long enough to defeat any small string buffer";
    const heap::Count count;
    for (std::int32_t i = 0; i < 100; ++i) {
        store.setInt(key, i);
        EXPECT_TRUE(store.hasKey(key));
        EXPECT_EQ(store.getInt(key), i);
    }
    EXPECT_EQ(count.made(), 0);
}

TEST(PreferenceStore, AReservedKeyIsAddedWithoutAllocatingAndIsNotStoredBeforeThat) {
    TempFolder folder;
    const auto file = folder.path() / "prefs.txt";
    PreferenceStore store = PreferenceStore::openFile(gFiles, file);
    const std::string_view key = "a key long enough to defeat any small string buffer";
    store.reserveKey(key);
    store.reserveKey(key);
    store.reserveKey("other");
    EXPECT_FALSE(store.hasKey(key));
    EXPECT_FALSE(store.changed());
    EXPECT_TRUE(store.entries().empty());

    const heap::Count count;
    store.setInt(key, 7);
    EXPECT_EQ(count.made(), 0);
    EXPECT_TRUE(store.changed());
    EXPECT_EQ(store.getInt(key), 7);
    ASSERT_TRUE(store.save());
    // The other reserved key is no entry: only the one set is stored.
    const PreferenceStore loaded = PreferenceStore::openFile(gFiles, file);
    EXPECT_EQ(loaded.entries(), (PreferenceStore::Entries{{std::string(key), 7}}));
}

TEST(PreferenceStore, MissingFileIsAnEmptyStore) {
    TempFolder folder("qf-store");
    PreferenceStore store;
    std::string warning = "stale";
    EXPECT_TRUE(store.load(gFiles, folder.path() / "prefs.txt", warning));
    EXPECT_TRUE(warning.empty());
    EXPECT_TRUE(store.entries().empty());
}

struct DamageCase {
    const char* name;
    std::string content;
    const char* problem;  // expected in the warning
};

TEST(PreferenceStore, DamagedFileIsReportedKeptAsideAndIgnored) {
    const std::string good = sealed("coins 120\nlevel 7\n", 2);
    std::string flipped = good;
    flipped[flipped.find("120")] = '9';
    const std::vector<DamageCase> cases = {
        // Damage that only the structure reveals.
        {"empty", "", "empty file"},
        {"garbage",
         std::string("\x7f"
                     "ELF\x02\x01\x00\xff",
                     8),
         "not a preference file"},
        {"cut mid-line", good.substr(0, good.size() - 5), "truncated"},
        {"cut at a line end", good.substr(0, good.find("level")), "truncated: no end line"},
        {"newer format", "quillfen-preferences 2\n", "unsupported format version '2'"},
        // Damage that only the checksum reveals.
        {"changed digit", flipped, "checksum mismatch"},
        // Well sealed but wrong inside, as a hand edit would leave it.
        {"bad number", sealed("coins 12x\n", 1), ":2: bad value '12x' for key 'coins'"},
        {"out of range", sealed("coins 2147483648\n", 1), ":2: bad value"},
        {"no value", sealed("coins\n", 1), ":2: expected 'key value'"},
        {"bad escape", sealed("co%4 1\n", 1), ":2: bad key"},
        {"duplicate", sealed("coins 1\ncoins 2\n", 2), ":3: duplicate key"},
        {"wrong count", sealed("coins 1\n", 2), ":3: end line counts 2 entries but 1"},
        // Too big to be ours; refusing to read it must not also block every later save.
        {"over 16 MiB", sealed(std::string((16u << 20) - 16, '%'), 0), "larger than 16 MiB"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder("qf-store");
        const fs::path file = folder.path() / "prefs.txt";
        writeText(file, c.content);

        PreferenceStore store;
        std::string warning;
        EXPECT_FALSE(store.load(gFiles, file, warning));
        EXPECT_NE(warning.find(file.string()), std::string::npos) << warning;
        EXPECT_NE(warning.find(c.problem), std::string::npos) << warning;
        EXPECT_NE(warning.find("prefs.txt.damaged-1"), std::string::npos) << warning;
        EXPECT_TRUE(store.entries().empty());
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(readText(file.string() + ".damaged-1"), c.content);

        store.setInt("level", 2);
        EXPECT_TRUE(store.save());
        EXPECT_EQ(PreferenceStore::openFile(gFiles, file).getInt("level"), 2);
    }
}

// Another copy of the game replaces the damaged file between this copy's read and its setting
// the file aside. What it wrote is read again: a sound file is loaded and stays, and a file that
// keeps changing is left to its writer.
TEST(PreferenceStore, AFileReplacedWhileBeingSetAsideIsReadAgain) {
    // Writes `next(n)` at the n-th attempt to set the file aside, just before it is made.
    struct RacingStorage final : Storage {
        std::function<std::string(int)> next;
        int attempts = 0;
        StoredFile read(std::string_view name) override { return gFiles.read(name); }
        bool writeAtomically(std::string_view name, std::string_view bytes, std::string& error) override {
            return gFiles.writeAtomically(name, bytes, error);
        }
        bool appendLine(std::string_view name, std::string_view line, std::string& error) override {
            return gFiles.appendLine(name, line, error);
        }
        SetAsideResult setAside(std::string_view name, const StoredFile& seen) override {
            std::string error;
            EXPECT_TRUE(gFiles.writeAtomically(name, next(++attempts), error)) << error;
            return gFiles.setAside(name, seen);
        }
    };
    const std::string sound = sealed("level 7\n", 1);
    struct RaceCase {
        const char* name;
        std::function<std::string(int)> next;
        bool loads;
        std::string left;  // what stays at the path
    };
    const std::vector<RaceCase> cases = {
        {"repaired", [&](int) { return sound; }, true, sound},
        {"damaged anew each time", [](int n) { return "garbage " + std::to_string(n); }, false, "garbage 3"},
    };
    for (const RaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder("qf-store");
        const fs::path file = folder.path() / "prefs.txt";
        writeText(file, "garbage");
        RacingStorage storage;
        storage.next = c.next;
        PreferenceStore store;
        std::string warning;
        EXPECT_EQ(store.load(storage, file, warning), c.loads) << warning;
        EXPECT_EQ(store.getInt("level"), c.loads ? 7 : 0);
        if (!c.loads) {
            EXPECT_NE(warning.find("left as it is"), std::string::npos) << warning;
        }
        EXPECT_EQ(readText(file), c.left);
        EXPECT_FALSE(fs::exists(file.string() + ".damaged-1")) << "a file another copy wrote was set aside";
    }
}

TEST(PreferenceStore, SecondDamagedFileDoesNotReplaceTheFirst) {
    TempFolder folder("qf-store");
    const fs::path file = folder.path() / "prefs.txt";
    writeText(file, "first");
    writeText(file.string() + ".damaged-2", "older");
    LogCapture log;
    PreferenceStore::openFile(gFiles, file);
    writeText(file, "second");
    PreferenceStore store = PreferenceStore::openFile(gFiles, file);

    EXPECT_EQ(readText(file.string() + ".damaged-1"), "first");
    EXPECT_EQ(readText(file.string() + ".damaged-2"), "older");
    EXPECT_EQ(readText(file.string() + ".damaged-3"), "second");
    EXPECT_EQ(log.count(LogLevel::Warning), 2u);

    // The store stays usable after damage.
    store.setInt("level", 2);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(PreferenceStore::openFile(gFiles, file).getInt("level"), 2);
}

TEST(PreferenceStore, FailedSaveKeepsDataAndReportsThePath) {
    TempFolder folder("qf-store");
    writeText(folder.path() / "plain-file", "x");
    // Running as root ignores permission bits, so make the failures structural instead.
    const std::vector<std::pair<const char*, fs::path>> targets = {
        {"folder is a file", folder.path() / "plain-file" / "prefs.txt"},
        {"target is a folder", folder.path()},
    };
    for (const auto& [name, target] : targets) {
        SCOPED_TRACE(name);
        LogCapture log;
        const auto before = contentsOf(folder.path());
        PreferenceStore store = PreferenceStore::openFile(gFiles, target);
        store.setInt("coins", 9);
        EXPECT_FALSE(store.save());
        EXPECT_TRUE(store.changed()) << "a later save must retry";
        EXPECT_EQ(store.getInt("coins"), 9);
        EXPECT_TRUE(log.contains(LogLevel::Error, target.string()));
        EXPECT_EQ(contentsOf(folder.path()), before);
    }
}

// What may stand at the store's path instead of a regular file. None of it is ever moved or
// replaced, whether it is there at load time or appears later.
TEST(PreferenceStore, OnlyARegularFileIsEverReplaced) {
    struct Obstacle {
        const char* name;
        std::function<int(const fs::path&)> make;  // 0 on success, like the calls it wraps
        const char* kind;
    };
    const std::vector<Obstacle> cases = {
        {"folder", [](const fs::path& p) { return ::mkdir(p.c_str(), 0755); }, "a folder"},
        {"FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644); }, "a FIFO"},
        // The null device's own numbers: what `--prefs /dev/null` meets, without risking the real one.
        {"device", [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)); },
         "a character device"},
        {"socket",
         [](const fs::path& p) {
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strncpy(address.sun_path, p.c_str(), sizeof address.sun_path - 1);
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
             ::close(fd);
             return bound;
         },
         "a socket"},
        {"link to a FIFO",
         [](const fs::path& p) {
             return ::mkfifo((p.parent_path() / "pipe").c_str(), 0644) | ::symlink("pipe", p.c_str());
         },
         "a FIFO"},
    };
    for (const Obstacle& c : cases) {
        for (const bool atLoad : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (atLoad ? ", there at load" : ", appearing after load"));
            TempFolder folder("qf-store");
            const fs::path file = folder.path() / "prefs.txt";
            const auto make = [&] {
                if (c.make(file) == 0) return true;
                // Only a device node needs privileges.
                EXPECT_EQ(errno, EPERM) << std::strerror(errno);
                std::fprintf(stderr, "skipped: cannot make %s here\n", c.name);
                return false;
            };
            if (atLoad && !make()) continue;
            LogCapture log;
            PreferenceStore store;
            std::string warning;
            EXPECT_EQ(store.load(gFiles, file, warning), !atLoad);
            if (atLoad) {
                EXPECT_NE(warning.find(file.string()), std::string::npos) << warning;
                EXPECT_NE(warning.find(c.kind), std::string::npos) << warning;
            } else if (!make()) {
                continue;
            }
            const auto before = contentsOf(folder.path());

            store.setInt("level", 3);
            EXPECT_FALSE(store.save());
            EXPECT_TRUE(store.changed());
            EXPECT_EQ(store.getInt("level"), 3);
            EXPECT_TRUE(log.contains(LogLevel::Error, file.string()));
            EXPECT_TRUE(log.contains(LogLevel::Error, c.kind));
            EXPECT_EQ(contentsOf(folder.path()), before) << "something at the path was touched";
        }
    }
}

// A link at the store's path is followed: the file it names is replaced in its own folder, so
// the player's link stays a link and the progress lands where the link points.
TEST(PreferenceStore, LinksAreFollowedAndKept) {
    struct LinkCase {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // name in the folder, what it names
        std::string target;                                      // the file at the end of the links
        std::string targetText;                                  // empty: no file there yet
    };
    const std::string good = sealed("level 7\n", 1);
    const std::string damaged = "quillfen-preferences 1\nlevel 7\nend 1 0123456789abcdef\n";
    const std::vector<LinkCase> cases = {
        {"relative link", {{"prefs.txt", "real/prefs.txt"}}, "real/prefs.txt", good},
        {"chain of links", {{"prefs.txt", "middle"}, {"middle", "real/prefs.txt"}}, "real/prefs.txt", good},
        {"dangling link", {{"prefs.txt", "real/new.txt"}}, "real/new.txt", ""},
        // The damaged target is put aside in its own folder; the link is left to name the new save.
        {"link to a damaged file", {{"prefs.txt", "real/prefs.txt"}}, "real/prefs.txt", damaged},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder("qf-store");
        fs::create_directories(folder.path() / "real");
        const fs::path target = folder.path() / c.target;
        if (!c.targetText.empty()) writeText(target, c.targetText);
        for (const auto& [name, to] : c.links) fs::create_symlink(to, folder.path() / name);
        const fs::path file = folder.path() / "prefs.txt";

        PreferenceStore store;
        std::string warning;
        EXPECT_EQ(store.load(gFiles, file, warning), c.targetText != damaged) << warning;
        EXPECT_EQ(store.getInt("level"), c.targetText == good ? 7 : 0);
        store.setInt("level", 8);
        ASSERT_TRUE(store.save());

        for (const auto& [name, to] : c.links) {
            ASSERT_TRUE(fs::is_symlink(folder.path() / name)) << name << " is no longer a link";
            EXPECT_EQ(fs::read_symlink(folder.path() / name), to);
        }
        EXPECT_EQ(PreferenceStore::openFile(gFiles, target).getInt("level"), 8);
        EXPECT_EQ(PreferenceStore::openFile(gFiles, file).getInt("level"), 8);
        if (c.targetText == damaged) {
            EXPECT_EQ(readText(target.string() + ".damaged-1"), damaged);
        }
        // Two links to one file share the lock beside that file.
        EXPECT_TRUE(fs::exists(target.string() + ".lock"));
        EXPECT_FALSE(fs::exists(file.string() + ".lock"));
    }

    // A loop of links leads to no file at all: reported, and left alone.
    TempFolder folder("qf-store");
    const fs::path file = folder.path() / "prefs.txt";
    fs::create_symlink("prefs.txt", file);
    LogCapture log;
    PreferenceStore store;
    std::string warning;
    EXPECT_FALSE(store.load(gFiles, file, warning));
    EXPECT_NE(warning.find(std::strerror(ELOOP)), std::string::npos) << warning;
    store.setInt("level", 2);
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(fs::is_symlink(file));
}

// A link the player pointed at some other file of theirs names no preference file: that file is
// neither set aside nor replaced, and the store lives in memory.
TEST(PreferenceStore, ALinkToAFileThatIsNoPreferenceFileIsRefused) {
    for (const std::string text : {"#!/bin/sh\necho hello\n", ""}) {
        SCOPED_TRACE(text);
        TempFolder folder("qf-store");
        const fs::path notes = folder.path() / "notes.txt";
        writeText(notes, text);
        const fs::path file = folder.path() / "prefs.txt";
        fs::create_symlink("notes.txt", file);
        const auto before = contentsOf(folder.path());

        LogCapture log;
        PreferenceStore store;
        std::string warning;
        EXPECT_FALSE(store.load(gFiles, file, warning));
        EXPECT_NE(warning.find(file.string()), std::string::npos) << warning;
        EXPECT_NE(warning.find("symbolic link"), std::string::npos) << warning;
        store.setInt("level", 2);
        EXPECT_FALSE(store.save());
        EXPECT_TRUE(log.contains(LogLevel::Error, "not a preference file"));
        EXPECT_EQ(contentsOf(folder.path()), before) << "the linked file was moved or replaced";
        EXPECT_EQ(readText(notes), text);
    }
}

// The reader refuses files over 16 MiB, so the writer must never produce one.
TEST(PreferenceStore, NeverWritesAFileTooBigToReadBack) {
    TempFolder folder("qf-store");
    const fs::path file = folder.path() / "prefs.txt";
    PreferenceStore store = PreferenceStore::openFile(gFiles, file);
    const std::string stem(90, 'k');
    for (std::int32_t i = 0; i < 200000; ++i) store.setInt(stem + std::to_string(i), i);
    LogCapture log;
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(log.contains(LogLevel::Error, "larger than 16 MiB"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(store.changed());
}

// A storage that counts its writes and can hold the writer inside one.
class CountingStorage final : public Storage {
public:
    StoredFile read(std::string_view name) override { return gFiles.read(name); }
    bool writeAtomically(std::string_view name, std::string_view bytes, std::string& error) override {
        ++writes;
        return gFiles.writeAtomically(name, bytes, error);
    }
    bool appendLine(std::string_view name, std::string_view line, std::string& error) override {
        return gFiles.appendLine(name, line, error);
    }
    SetAsideResult setAside(std::string_view name, const StoredFile& seen) override {
        return gFiles.setAside(name, seen);
    }
    std::atomic<int> writes{0};
};

// With a writer of its own the store changes at once in memory, gathers a burst of saves into
// a write or two, and has everything on disk after a flush and after it is gone.
TEST(PreferenceStore, AWriterThreadGathersSavesAndFlushWaitsForThem) {
    TempFolder folder("qf-store");
    const fs::path file = folder.path() / "prefs.txt";
    CountingStorage counting;
    {
        PreferenceStore store = PreferenceStore::openFile(counting, file);
        store.writeInBackground();
        for (std::int32_t coins = 1; coins <= 50; ++coins) {
            store.setInt("coins", coins);
            EXPECT_EQ(store.getInt("coins"), coins);
            store.saveSoon();
        }
        EXPECT_TRUE(store.flush());
        EXPECT_FALSE(store.changed());
        EXPECT_LE(counting.writes.load(), 3) << "the burst was not gathered";
        EXPECT_EQ(PreferenceStore::openFile(gFiles, file).getInt("coins"), 50);

        // Handed over and not flushed: written before the store goes.
        store.setInt("level", 4);
        store.saveSoon();
    }
    EXPECT_EQ(PreferenceStore::openFile(gFiles, file).getInt("level"), 4);

    // A failure on the writer is logged and leaves the change to a later save.
    LogCapture log;
    PreferenceStore store = PreferenceStore::openFile(counting, folder.path());
    store.writeInBackground();
    store.setInt("coins", 1);
    store.saveSoon();
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.changed());
    EXPECT_TRUE(log.contains(LogLevel::Error, folder.path().string()));
}

}  // namespace
}  // namespace qf::storetest
