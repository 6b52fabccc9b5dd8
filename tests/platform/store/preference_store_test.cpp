// The counting allocator below pairs malloc with free; GCC cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "platform/store/preference_store.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/temp_folder.hpp"
#include "platform/backend/file_storage.hpp"
#include "platform/kits/log.hpp"

// Counts heap allocations so the no-allocation promise of get/set can be checked.
namespace {

// The store's files live on the real file system here, as on the desktop.
qf::FileStorage gFiles;
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace qf {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;
using testing_support::readText;

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A well-formed file around the given entry lines, so a test can damage one thing at a time.
std::string sealed(const std::string& body, std::size_t count) {
  const std::string head = "quillfen-preferences 1\n" + body;
  char sum[17];
  std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(preferenceChecksum(head)));
  return head + "end " + std::to_string(count) + " " + sum + "\n";
}

TEST(PreferenceStore, RoundTripKeepsEveryKeyAndValue) {
  TempFolder folder("qf-store");
  const fs::path file = folder.path() / "nested" / "prefs.txt";
  const std::vector<std::pair<std::string, std::int32_t>> values = {
      {"level", 7},          {"coins", INT32_MAX}, {"highscore", INT32_MIN},
      {"with space", -1},    {"per%cent", 0},      {"tab\tand\nnewline", 42},
      {"\xC3\xBC" "ber", 3}, {"end", 5},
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
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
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
  const long before = gAllocations.load();
  for (std::int32_t i = 0; i < 100; ++i) {
    store.setInt(key, i);
    EXPECT_TRUE(store.hasKey(key));
    EXPECT_EQ(store.getInt(key), i);
  }
  EXPECT_EQ(gAllocations.load(), before);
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
      {"garbage", std::string("\x7f" "ELF\x02\x01\x00\xff", 8), "not a preference file"},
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
    PreferenceStore store = PreferenceStore::openFile(gFiles, target);
    store.setInt("coins", 9);
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(store.changed()) << "a later save must retry";
    EXPECT_EQ(store.getInt("coins"), 9);
    EXPECT_TRUE(log.contains(LogLevel::Error, target.string()));
    EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
  }
}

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

}  // namespace
}  // namespace qf
