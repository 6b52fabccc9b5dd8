// Bad data and awkward moments that once crashed, leaked into the world or lost progress.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "../../support/temp_folder.hpp"
#include "../scene/scene_fixture.hpp"
#include "platform/app/dump.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/app/game_session.hpp"
#include "platform/kits/log.hpp"

namespace qf {
namespace {

using testing_support::TempFolder;
namespace fs = std::filesystem;

using testing_support::writeText;
const auto failureOf = scenetest::dataFailureOf;

// An asset naming another asset, so that two of them can name each other.
class Looper : public Asset {
public:
    Handle<Looper> next;
    static void describe(Fields<Looper>& f) { f.set("next", &Looper::next); }
};

// Each bad input ends in a DataError that says what is wrong, never in a crash.
TEST(BadData, IsRefusedWithAReason) {
    registerType<Looper>("Looper");
    TempFolder data("qf-robust");
    writeText(data.path() / "a.json", R"({"type": "Looper", "fields": {"next": "b.json"}})");
    writeText(data.path() / "b.json", R"({"type": "Looper", "fields": {"next": "a.json"}})");
    World world;
    SceneLibrary library(world, scenetest::testSettings(), data.path());

    EXPECT_NE(failureOf([&] { library.assetFile("a.json"); }).find("the asset refers to itself"), std::string::npos);
    EXPECT_NE(
        failureOf([&] { ProjectSettings::parse(R"({"tags": {"Meta": 1}})", "project.json"); }).find("expected a list"),
        std::string::npos);
    std::string file;
    EXPECT_NE(failureOf([&] { library.resolveScene("99999999999", file); }).find("no scene with build index"),
              std::string::npos);
    // A folder reads as empty: it once gave "unexpected end of input".
    fs::create_directories(data.path() / "scenes/level.json");
    EXPECT_NE(
        failureOf([&] { library.loadSceneFile("scenes/level.json"); }).find("level.json: is a folder, not a data file"),
        std::string::npos);
    EXPECT_NE(failureOf([&] { library.loadSceneFile("../outside.json"); }).find("leads outside the data folder"),
              std::string::npos);
}

// A scene file the user names by its full path may live anywhere; what it refers to is
// still taken from the data folder only.
TEST(BadData, AUserSceneFileKeepsItsReferencesInTheDataFolder) {
    scenetest::registerTestTypes();
    TempFolder elsewhere("qf-user-scene");
    writeText(elsewhere.path() / "mine.json", R"({"objects": [{"name": "Ship", "template": "templates/ship.json"}]})");
    writeText(elsewhere.path() / "sneaky.json", R"({"objects": [{"name": "Ship", "template": "../../../../../../../)" +
                                                    elsewhere.path().string() + R"(/mine.json"}]})");
    World world;
    SceneLibrary library(world, scenetest::testSettings(), scenetest::committedData());
    library.loadSceneFile((elsewhere.path() / "mine.json").string());
    EXPECT_NE(world.find("/Ship/Engine"), nullptr);
    const std::string why = failureOf([&] { library.loadSceneFile((elsewhere.path() / "sneaky.json").string()); });
    EXPECT_NE(why.find("sneaky.json: objects[0] > 'Ship' > template: the path"), std::string::npos) << why;
    EXPECT_NE(why.find("leads outside the data folder"), std::string::npos) << why;
}

// Declarations that cannot work stop the program where they are made, not in play.
class Impostor : public Component {
public:
    static void describe(Fields<Impostor>&) {}
};
class BadLimit : public Component {
public:
    std::string label;
    static void describe(Fields<BadLimit>& f) { f.set("label", &BadLimit::label).positive(); }
};

TEST(TypeRegistry, ANameTakenByAnotherClassOrALimitThatCannotApplyIsRefused) {
    registerType<Looper>("Looper");
    EXPECT_NO_THROW(registerType<Looper>("Looper")) << "the same class again is harmless";
    EXPECT_THROW(registerType<Impostor>("Looper"), std::logic_error);
    EXPECT_EQ(TypeTag<Impostor>::info, nullptr);
    EXPECT_THROW(registerType<BadLimit>("BadLimit"), std::logic_error);
    EXPECT_EQ(TypeRegistry::instance().find("BadLimit"), nullptr) << "nothing half-declared stays";
}

// A "parent" must be an object of the same file: a failed file may not leave a piece of
// itself under an object that outlives it.
TEST(BadData, AParentOutsideTheFileIsRefused) {
    scenetest::registerTestTypes();
    World world;
    SceneLibrary library(world, scenetest::testSettings(), scenetest::committedData());
    library.loadSceneText(R"({"objects": [{"name": "Kept", "keepAcrossScenes": true}]})", "kept.json");
    const std::string why = failureOf([&] {
        library.loadSceneText(R"({"objects": [{"name": "B", "parent": "/Kept", "components": [{"type": "Probe"}]}]})",
                              "stray.json");
    });
    EXPECT_NE(why.find("was not built by this file"), std::string::npos) << why;
    EXPECT_EQ(world.find("/Kept")->childCount(), 0);
}

// After a scene of the build list fails to load, the world still starts what is added to it.
TEST(BadData, AFailedBuildListSceneLeavesAWorkingWorld) {
    scenetest::registerTestTypes();
    World world;
    ProjectSettings settings = scenetest::testSettings();
    settings.buildScenes = {"no_such_scene.json"};
    SceneLibrary library(world, settings, scenetest::committedData());
    library.attach();
    EXPECT_THROW(world.loadScene(0), DataError);
    EXPECT_EQ(world.activeSceneIndex(), -1);
    SceneObject& o = world.createObject("Late");
    auto& probe = world.addComponent<scenetest::Probe>(o);
    world.runFrame(1.0f / 60.0f);
    EXPECT_EQ(probe.frames(), 1);
}

// A moment that moves a dying object elsewhere, or hangs a new one under it, leaves nothing
// freed behind in the world.
class Mover : public Component {
public:
    static void describe(Fields<Mover>&) {}
    void whenDisabled() override {
        object().setParent(nullptr);
        world().createObject("Orphan", &object());
    }
};

TEST(Destruction, MomentsThatMoveDyingObjectsAreSafe) {
    registerType<Mover>("Mover");
    World world;
    SceneObject& parent = world.createObject("Parent");
    SceneObject& child = world.createObject("Child", &parent);
    world.addComponent<Mover>(child);
    world.destroy(parent);
    world.runFrame(1.0f / 60.0f);
    EXPECT_TRUE(world.roots().empty());
    world.runFrame(1.0f / 60.0f);
}

// The dump keeps going when a store key is not text: it comes from a file.
TEST(Dump, StoreKeysThatAreNotTextAreReplaced) {
    World world;
    PreferenceStore store;
    store.setInt("caf\xe9", 1);
    DumpExtras extras;
    extras.store = &store;
    EXPECT_NO_THROW(dumpState(world, extras));
}

// A store of many keys dumps in time linear in their number (it once took minutes).
TEST(Dump, ManyStoreKeysAreAllWritten) {
    World world;
    PreferenceStore store;
    constexpr int keys = 200000;
    for (int i = 0; i < keys; ++i) store.setInt("key" + std::to_string(i), i);
    DumpExtras extras;
    extras.store = &store;
    const auto dump = nlohmann::json::parse(dumpState(world, extras));
    ASSERT_EQ(dump["store"].size(), static_cast<std::size_t>(keys));
    EXPECT_EQ(dump["store"]["key199999"], 199999);
}

// Writes a value once, as the game's progress would.
class Saver : public Component {
public:
    static void describe(Fields<Saver>&) {}
    void beforeFirstFrame() override { world().store().setInt("level", 1); }
};

// A store that cannot be written says so once, not every frame, and keeps the data.
TEST(Store, AFailedSaveIsNotRetriedEveryFrame) {
    registerEngineTypes();
    registerType<Saver>("Saver");
    TempFolder folder("qf-robust");
    fs::create_directories(folder.path() / "prefs.txt");  // a folder where the file should be
    SessionOptions so;
    so.dataDir = QF_SOURCE_DIR;
    so.scene = "tests/platform/app/data/store_only.json";
    so.prefs = folder.path() / "prefs.txt";
    LogCapture log;
    {
        GameSession session(so);
        session.runFrames(120);
        EXPECT_EQ(session.store().getInt("level"), 1);
    }
    EXPECT_LE(log.count(LogLevel::Error), 2u) << "one failed save for the first write, one at exit";
}

// Refuses its data at creation, after every object of the scene exists.
class RefusesAtCreation : public Component {
public:
    static void describe(Fields<RefusesAtCreation>&) {}
    void whenCreated() override { throw DataError("refused at creation"); }
};

// A first scene refused at creation ends the session's construction with its message; the
// world it leaves behind once called into the session's freed systems.
TEST(BadData, AFirstSceneRefusedAtCreationEndsTheSessionCleanly) {
    registerEngineTypes();
    registerType<RefusesAtCreation>("RefusesAtCreation");
    TempFolder folder("qf-robust");
    writeText(folder.path() / "refused.json", R"({"objects": [{"name": "Kept", "keepAcrossScenes": true},
        {"name": "A", "components": [{"type": "BoxCollider"}, {"type": "RefusesAtCreation"}]}]})");
    SessionOptions so;
    so.dataDir = QF_SOURCE_DIR;
    so.scene = (folder.path() / "refused.json").string();
    EXPECT_EQ(failureOf([&] { GameSession session(so); }), "refused at creation");

    // The same refusal in a world that lives on takes the whole scene out again.
    World world;
    SceneLibrary library(world, scenetest::testSettings(), folder.path());
    EXPECT_EQ(failureOf([&] { library.loadSceneFile("refused.json"); }), "refused at creation");
    EXPECT_TRUE(world.roots().empty());
}

}  // namespace
}  // namespace qf
