// The shop through the built game: coins earned in a level buy a look, which every scene then
// wears; the purchase is whole or absent whenever the process dies; stored shop keys that mean
// nothing are ignored without touching the balance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "../support/game_replay.hpp"
#include "../support/temp_folder.hpp"
#include "platform/backend/file_storage.hpp"
#include "platform/store/preference_store.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using qf::testing_support::fieldsOf;
using qf::testing_support::objectAt;
using qf::testing_support::replayGame;

constexpr int kRubyPrice = 40;
const json kRuby = {0.92, 0.18, 0.25, 1.0};

class ShopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(QF_GAME_BINARY)) << "the game is not built: " << QF_GAME_BINARY;
        dir = qf::testing_support::uniqueTempFolder("quillfen-shop");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes the preference file a run starts from.
    void startWith(const std::vector<std::pair<std::string, int>>& entries) {
        qf::PreferenceStore store = qf::PreferenceStore::openFile(files, dir / "prefs.txt");
        store.deleteAll();
        for (const auto& [key, value] : entries) store.setInt(key, value);
        ASSERT_TRUE(store.save());
    }
    qf::PreferenceStore saved() { return qf::PreferenceStore::openFile(files, dir / "prefs.txt"); }

    json play(const std::string& scene, const std::string& timeline, int frames) {
        auto run = replayGame(dir, scene, timeline, frames);
        EXPECT_EQ(run.status, 0) << stderrText();
        EXPECT_TRUE(run.dump.is_object());
        return run.dump.is_object() ? run.dump : json::object();
    }
    std::string stderrText() const {
        std::ifstream in(dir / "stderr.txt");
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    qf::FileStorage files;
    fs::path dir;
};

json colourOf(const json& dump, const std::string& path) {
    return fieldsOf(dump, path, "MeshRenderer")["materialColour"];
}

bool active(const json& dump, const std::string& path) {
    const json* o = objectAt(dump, path);
    return o && (*o)["activeInHierarchy"].get<bool>();
}

bool near(const json& a, const json& b) {
    if (!a.is_array() || a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].get<double>() - b[i].get<double>()) > 1e-4) return false;
    return true;
}

TEST_F(ShopTest, CoinsEarnedInALevelBuyALookThatEverySceneWearsAfterARestart) {
    startWith({{"coins", 30}});
    const json won = play("hoops", "hoops/data/win.txt", 2400);
    const int earned = won["store"]["coins"].get<int>();
    ASSERT_GE(earned, kRubyPrice) << "the recorded win earns too little to buy the first look";

    // Back on the menu the shop button marks that something became affordable.
    const json menu = play("hoops", "", 5);
    EXPECT_TRUE(active(menu, "/Base/Canvas/MenuUI/ShopButton/New"));
    const json drone = colourOf(menu, "/Carrier/Drone/Model/Body");
    EXPECT_FALSE(near(drone, kRuby));

    const json bought = play("hoops", "flow/data/shop_buy_ruby.txt", 60);
    EXPECT_EQ(bought["store"]["coins"], earned - kRubyPrice);
    EXPECT_EQ(bought["store"]["shopOwned.1"], 1);
    EXPECT_EQ(bought["store"]["shopLook.drone"], 1);
    EXPECT_TRUE(near(colourOf(bought, "/Carrier/Drone/Model/Body"), kRuby));
    EXPECT_EQ(fieldsOf(bought, "/Base/Canvas/Shop/Page/Grid/DroneRuby", "ShopItem")["state"], "InUse");
    EXPECT_FALSE(active(bought, "/Base/Canvas/MenuUI/ShopButton/New")) << "the mark stays after the shop was seen";
    const json& haptics = bought["haptics"];
    EXPECT_NE(std::find(haptics.begin(), haptics.end(), "success"), haptics.end()) << "buying answers with a pulse";

    // Started again, each scene wears its slot's choice from the first frame; the balance holds.
    const json again = play("hoops", "", 1);
    EXPECT_TRUE(near(colourOf(again, "/Carrier/Drone/Model/Body"), kRuby));
    EXPECT_EQ(fieldsOf(again, "/Base/Canvas/Shop", "Shop")["owned"], json::array({1}));
    EXPECT_EQ(again["store"]["coins"], earned - kRubyPrice);
    const json other = play("hoops_b", "", 1);
    EXPECT_TRUE(near(colourOf(other, "/Carrier/Drone/Model/Body"), kRuby));
    const json runner = play("runner", "", 1);
    EXPECT_EQ(fieldsOf(runner, "/Base/Canvas/Shop", "Shop")["chosen"], json::array({1, 0, 0}));
}

TEST_F(ShopTest, AnOwnedLookIsTakenOffAndPutOnAndADearOneIsRefused) {
    startWith({{"coins", 50}, {"shopOwned.1", 1}, {"shopLook.drone", 1}});
    const json dump = play("hoops", "flow/data/shop_take_off_and_on.txt", 70);
    EXPECT_EQ(dump["store"]["coins"], 50) << "the gold cannon costs 120";
    EXPECT_FALSE(dump["store"].contains("shopOwned.3"));
    EXPECT_EQ(dump["store"]["shopLook.drone"], 0);
    EXPECT_FALSE(near(colourOf(dump, "/Carrier/Drone/Model/Body"), kRuby)) << "taken off: the scene's own look";
    EXPECT_EQ(fieldsOf(dump, "/Base/Canvas/Shop/Page/Grid/DroneRuby", "ShopItem")["state"], "Owned");
    EXPECT_EQ(fieldsOf(dump, "/Base/Canvas/Shop/Page/Grid/CannonGold", "ShopItem")["state"], "Locked");
}

TEST_F(ShopTest, StoredShopKeysThatMeanNothingAreIgnoredAndKept) {
    startWith({{"coins", 77},
               {"level", 3},
               {"shopOwned.99", 1},
               {"shopOwned.2", 7},
               {"shopOwned.x", 1},
               {"shopLook.drone", 1},
               {"shopLook.runner", 2}});
    const json dump = play("hoops", "", 5);
    const json shop = fieldsOf(dump, "/Base/Canvas/Shop", "Shop");
    EXPECT_EQ(shop["owned"], json::array());
    EXPECT_EQ(shop["chosen"], json::array({0, 0, 0}));
    EXPECT_EQ(dump["store"]["coins"], 77);
    EXPECT_EQ(dump["store"]["level"], 3);
    EXPECT_EQ(dump["store"]["shopOwned.99"], 1) << "nothing stored is thrown away";
    const std::string log = stderrText();
    for (const char* key : {"shopOwned.99", "shopOwned.2", "shopOwned.x", "shopLook.drone", "shopLook.runner"})
        EXPECT_NE(log.find(std::string("ignoring ") + key), std::string::npos) << key << " is not logged:\n" << log;
}

// The process killed at each step of every save of a purchase run (before the new file is
// flushed, before it replaces the old one, before the folder is flushed): the file then holds the
// old balance and no look, or the new balance and the look.
TEST_F(ShopTest, APurchaseKilledAtAnyStepOfItsSaveIsWholeOrAbsent) {
    if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    const fs::path prefs = dir / "prefs.txt";
    const std::string game = std::string(QF_GAME_BINARY) + " --headless --scene hoops --data " + QF_SOURCE_DIR +
                             " --frames 60 --input " + QF_SOURCE_DIR + "/tests/flow/data/shop_buy_ruby.txt --prefs " +
                             prefs.string() + " --analytics " + (dir / "analytics.jsonl").string() + " >/dev/null 2>&1";
    // The leak checker of a sanitizer build cannot run under a tracer.
    const std::string env = "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 ";
    // How many of each step a whole run takes.
    startWith({{"coins", 50}});
    const fs::path trace = dir / "trace.txt";
    ASSERT_EQ(std::system((env + "strace -f -qq -o " + trace.string() + " -e trace=fsync,rename " + game).c_str()), 0);
    std::ifstream in(trace);
    const std::string traced((std::istreambuf_iterator<char>(in)), {});
    const auto count = [&](const std::string& call) {
        const std::regex re("\\b" + call + "\\(");
        return static_cast<int>(
            std::distance(std::sregex_iterator(traced.begin(), traced.end(), re), std::sregex_iterator()));
    };
    const int fsyncs = count("fsync"), renames = count("rename");
    ASSERT_GE(renames, 1);
    {
        // The traced run itself went through: the purchase was saved.
        const qf::PreferenceStore whole = saved();
        ASSERT_EQ(whole.getInt("coins", -1), 50 - kRubyPrice);
        ASSERT_EQ(whole.getInt("shopOwned.1"), 1);
    }

    // The writer may gather saves differently from run to run, so one more of each call than the
    // traced run made is tried too.
    for (const auto& [call, total] : {std::pair<std::string, int>{"fsync", fsyncs}, {"rename", renames}})
        for (int when = 1; when <= total + 1; ++when) {
            startWith({{"coins", 50}});
            const std::string killed = env + "strace -f -qq -o /dev/null -e trace=" + call + " -e inject=" + call +
                                       ":signal=KILL:when=" + std::to_string(when) + " " + game;
            const int status = std::system(killed.c_str());
            (void)status;  // killed or not, the file must be whole
            qf::PreferenceStore store;
            std::string warning;
            ASSERT_TRUE(store.load(files, prefs, warning)) << call << " #" << when << ": " << warning;
            const int coins = store.getInt("coins", -1);
            const bool owned = store.getInt("shopOwned.1") == 1;
            EXPECT_TRUE((coins == 50 && !owned) || (coins == 50 - kRubyPrice && owned))
                << "killed at " << call << " #" << when << ": coins " << coins << ", owned " << owned;
        }
}

}  // namespace
