// Copies of the game killed at random moments while they save, alone or two at once: the file
// is always one complete snapshot, and progress never goes back.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "store_fixture.hpp"

namespace qf::storetest {
namespace {

// A writer killed at a random moment must leave either the previous or the next complete
// snapshot, never a mix or a damaged file.
TEST(PreferenceStore, KilledWriterAlwaysLeavesACompleteSnapshot) {
    TempFolder folder("qf-store");
    const fs::path file = folder.path() / "prefs.txt";
    std::vector<std::string> keys;
    for (int k = 0; k < 8; ++k) keys.push_back("key" + std::to_string(k));

    std::mt19937 random(20240607);
    std::uniform_int_distribution<int> delayMicros(2000, 50000);
    std::int32_t lastSeen = 0;
    bool everSaved = false;
    for (int round = 0; round < 100; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PreferenceStore store = PreferenceStore::openFile(gFiles, file);
            std::int32_t counter = store.getInt(keys[0]);
            for (;;) {
                ++counter;
                for (const std::string& key : keys) store.setInt(key, counter);
                if (!store.save()) ::_exit(2);
            }
        }
        ::usleep(static_cast<useconds_t>(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer stopped by itself";

        PreferenceStore loaded;
        std::string warning;
        ASSERT_TRUE(loaded.load(gFiles, file, warning)) << "round " << round << ": " << warning;
        if (!fs::exists(file)) {
            ASSERT_FALSE(everSaved) << "round " << round << ": the file vanished";
            continue;
        }
        everSaved = true;
        ASSERT_EQ(loaded.entries().size(), keys.size()) << "round " << round;
        const std::int32_t value = loaded.getInt(keys[0]);
        for (const auto& [key, stored] : loaded.entries())
            ASSERT_EQ(stored, value) << "round " << round << ": " << key << " is from another snapshot";
        ASSERT_GE(value, lastSeen) << "round " << round << ": went back to an older snapshot";
        lastSeen = value;
    }
    EXPECT_TRUE(everSaved);
}

// Starts two copies of a game (children running `copy` with ids 0 and 1, which never return),
// lets them run for a random moment and kills them one after the other in a random order.
// False when either stopped by itself.
bool killTwoCopiesAtRandom(const std::function<void(int)>& copy, std::mt19937& random,
                           std::uniform_int_distribution<int>& delayMicros) {
    pid_t children[2] = {-1, -1};
    for (int id = 0; id < 2; ++id) {
        children[id] = ::fork();
        if (children[id] == 0) {
            copy(id);
            ::_exit(3);
        }
    }
    if (children[0] < 0 || children[1] < 0) return false;
    const auto stop = [](pid_t child) {
        ::kill(child, SIGKILL);
        int status = 0;
        return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    };
    ::usleep(static_cast<useconds_t>(delayMicros(random)));
    const int first = static_cast<int>(random() % 2);
    const bool stoppedOne = stop(children[first]);
    ::usleep(static_cast<useconds_t>(delayMicros(random)));
    const bool stoppedOther = stop(children[1 - first]);
    return stoppedOne && stoppedOther;
}

// Two copies of the game saving to one file, each killed at random moments: the file is always
// one complete snapshot of one of them, never empty, partial or mixed, and is never put aside.
TEST(PreferenceStore, TwoCopiesKilledAtRandomAlwaysLeaveACompleteFile) {
    TempFolder folder("qf-store");
    const fs::path file = folder.path() / "prefs.txt";
    std::vector<std::string> keys;
    for (int k = 0; k < 8; ++k) keys.push_back("key" + std::to_string(k));

    const auto copy = [&](int id) {
        PreferenceStore store = PreferenceStore::openFile(gFiles, file);
        for (std::int32_t counter = 1;; ++counter) {
            for (const std::string& key : keys) store.setInt(key, counter);
            store.setInt("copy", id + 1);
            if (!store.save()) ::_exit(2);
        }
    };

    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMicros(1000, 25000);
    for (int round = 0; round < 40; ++round) {
        ASSERT_TRUE(killTwoCopiesAtRandom(copy, random, delayMicros))
            << "round " << round << ": a copy stopped by itself (a failed save)";

        PreferenceStore loaded;
        std::string warning;
        ASSERT_TRUE(loaded.load(gFiles, file, warning)) << "round " << round << ": " << warning;
        if (!fs::exists(file)) continue;  // killed before either copy's first save
        ASSERT_EQ(loaded.entries().size(), keys.size() + 1) << "round " << round;
        const std::int32_t value = loaded.getInt(keys[0]);
        for (const std::string& key : keys)
            ASSERT_EQ(loaded.getInt(key), value) << "round " << round << ": " << key << " is from another snapshot";
    }
    ASSERT_TRUE(fs::exists(file));

    // Temporaries of killed copies are cleared by the next save, and nothing was ever put aside.
    PreferenceStore last = PreferenceStore::openFile(gFiles, file);
    last.setInt("copy", 3);
    ASSERT_TRUE(last.save());
    std::vector<std::string> names;
    for (const auto& [name, what] : contentsOf(folder.path())) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"prefs.txt", "prefs.txt.lock"}));
}

// Two copies playing at once, each saving its own progress, killed at random: the file never
// holds a level below the highest either copy saved, and every coin either copy saved counts.
TEST(PreferenceStore, TwoCopiesOnlyMoveProgressForward) {
    TempFolder folder("qf-store");
    const fs::path file = folder.path() / "prefs.txt";
    using Rule = PreferenceStore::KeyRule;
    // What each copy has saved: its level and the coins it earned, written after each save.
    struct Saved {
        std::atomic<std::int32_t> level{0};
        std::atomic<std::int64_t> earned{0};
    };
    void* shared = ::mmap(nullptr, 2 * sizeof(Saved), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    Saved* saved = new (shared) Saved[2];

    const auto copy = [&](int id) {
        PreferenceStore store = PreferenceStore::openFile(gFiles, file);
        store.declareKey("level", {Rule::Merge::Larger, 1, 1000000});
        store.declareKey("coins", {Rule::Merge::Add, 0, INT32_MAX});
        // Each copy climbs from what it read, one at a different pace from the other.
        const int stride = id == 0 ? 1 : 3;
        std::int32_t level = store.getInt("level", 1);
        std::int32_t coins = store.getInt("coins");
        for (std::int64_t earned = 1;; ++earned) {
            level += stride;
            store.setInt("level", level);
            store.setInt("coins", ++coins);
            if (!store.save()) ::_exit(2);
            saved[id].level.store(level);
            saved[id].earned.store(earned);
        }
    };

    std::mt19937 random(20250105);
    std::uniform_int_distribution<int> delayMicros(500, 8000);
    std::int32_t coinsBefore = 0;
    for (int round = 0; round < 200; ++round) {
        for (Saved& s : std::span(saved, 2)) {
            s.level.store(0);
            s.earned.store(0);
        }
        ASSERT_TRUE(killTwoCopiesAtRandom(copy, random, delayMicros))
            << "round " << round << ": a copy stopped by itself (a failed save)";

        PreferenceStore loaded;
        std::string warning;
        ASSERT_TRUE(loaded.load(gFiles, file, warning)) << "round " << round << ": " << warning;
        const std::int32_t highest = std::max(saved[0].level.load(), saved[1].level.load());
        ASSERT_GE(loaded.getInt("level"), highest) << "round " << round << ": progress went back";
        // A copy killed between its write and its note has one save more than noted.
        const std::int64_t earned = saved[0].earned.load() + saved[1].earned.load();
        const std::int32_t coins = loaded.getInt("coins");
        ASSERT_GE(coins, coinsBefore + earned) << "round " << round << ": coins were lost";
        ASSERT_LE(coins, coinsBefore + earned + 2) << "round " << round << ": coins were counted twice";
        coinsBefore = coins;
    }
    EXPECT_GT(coinsBefore, 0);
    ::munmap(shared, 2 * sizeof(Saved));
}

}  // namespace
}  // namespace qf::storetest
