// Scene files: what bad data says and leaves behind, and a whole scene run for a while.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "../../support/temp_folder.hpp"
#include "scene_fixture.hpp"

namespace qf::scenetest {
namespace {

namespace fs = std::filesystem;

enum class Mood { Calm, Busy };
// The error for a bad enum number lists these members in this order, as Calm (0), Busy (1).
inline constexpr EnumMember<Mood> kMoodMembers[] = {{"Calm", Mood::Calm}, {"Busy", Mood::Busy}};

}  // namespace
}  // namespace qf::scenetest

// A specialization has to stand in the template's own namespace or one around it, so both test
// namespaces are closed here and opened again below. It also has to come before Gauge, whose
// description is where Mood is first used as a field.
template <>
inline constexpr auto qf::enumMembers<qf::scenetest::Mood> =
    std::span<const qf::EnumMember<qf::scenetest::Mood>>(qf::scenetest::kMoodMembers);

namespace qf::scenetest {
namespace {

// Fields with declared limits of every shape, two of them inside a member struct.
class Gauge : public Component {
public:
    struct Span {
        float low = 0, high = 1;
    };
    float mass = 1;
    float share = 0.5f;
    int count = 0;
    Vec3 size{1, 1, 1};
    std::vector<float> ratios{0.5f};
    std::vector<Handle<SceneObject>> stops;
    Mood mood = Mood::Calm;
    Span span;
    // A limit applies to the field set just before it. On a vector it holds for each axis and on a
    // list for each item, while nonEmpty looks at the list itself. atLeast and range let their end
    // values in; positive refuses 0.
    static void describe(Fields<Gauge>& f) {
        // low and high are reached through two member pointers, so data names them directly, with
        // no span level: an error says fields.low. high has no limit.
        f.set("low", &Gauge::span, &Span::low).atLeast(0).set("high", &Gauge::span, &Span::high);
        f.set("mass", &Gauge::mass).positive().set("share", &Gauge::share).range(0, 1);
        f.set("count", &Gauge::count).atLeast(0).set("size", &Gauge::size).atLeast(0);
        f.set("ratios", &Gauge::ratios).range(0, 1).nonEmpty();
        f.set("stops", &Gauge::stops).nonEmpty();
        f.set("mood", &Gauge::mood);
    }
};

// Returns nested objects, each the one child of the object around it, with innermost placed in the
// deepest children list. Two levels and no innermost give {"name": "A", "children": [{"name": "A",
// "children": []}]}.
std::string nestedObjects(int levels, const std::string& innermost = "") {
    std::string text;
    for (int i = 0; i < levels; ++i) text += R"({"name": "A", "children": [)";
    text += innermost;
    for (int i = 0; i < levels; ++i) text += "]}";
    return text;
}

fs::path makeTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "qf-scene-XXXXXX").string();
    // mkdtemp swaps the X's in the buffer for a unique name and creates the folder, so it needs a
    // writable string, and pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The unnamed stream closes at the end of the statement, so the text is in the file before the
    // next step reads it.
    std::ofstream(file) << text;
}

class BadScenes : public SceneTest {
protected:
    // The folder is made before the base class is built, because it becomes the library's data
    // root.
    BadScenes() : SceneTest(makeTempFolder()) {}
    // The library belongs to the base class and is still alive here. remove_all deletes the link
    // inside the folder, not the file it points to.
    ~BadScenes() override { fs::remove_all(library.dataRoot()); }

    void SetUp() override {
        SceneTest::SetUp();
        const fs::path& folder = library.dataRoot();
        writeFile(folder / "templates/dormant.json",
                  R"({"name": "Dormant", "active": false, "components": [{"type": "Probe"}]})");
        // Two templates that include each other; the tagged child is built before the loop is found.
        writeFile(folder / "templates/loop_a.json", R"({"name": "LoopA", "children": [
            {"name": "Inner", "tag": "Finish", "components": [{"type": "Probe"}],
             "children": [{"name": "B", "template": "templates/loop_b.json"}]}]})");
        writeFile(folder / "templates/loop_b.json",
                  R"({"name": "LoopB", "children": [{"name": "A", "template": "templates/loop_a.json"}]})");
        // The fault lies two templates down, so its message has to carry the whole chain from the
        // scene to the inner file.
        writeFile(folder / "templates/broken.json", R"({"name": "Broken", "children": [
            {"name": "Inner", "template": "templates/broken_inner.json"}]})");
        writeFile(folder / "templates/broken_inner.json",
                  R"({"name": "BrokenInner", "components": [{"type": "Nope"}]})");
        // Sixty levels are within the limit of 100 by themselves; copied in under fifty more they
        // make 110.
        writeFile(folder / "templates/tall.json", nestedObjects(60));
        // A good template outside the data folder, and a link to it from inside.
        writeFile(outside.path() / "escape.json", R"({"name": "Escape", "components": [{"type": "Probe"}]})");
        // The path looks as if it stays in the folder, so refusing it depends on following the
        // link.
        fs::create_symlink(outside.path() / "escape.json", folder / "templates/link.json");
        registerType<Gauge>("Gauge");
    }
    testing_support::TempFolder outside{"qf-outside"};
};

TEST_F(BadScenes, EachFailureNamesTheProblemAndLeavesNothingBehind) {
    // Good objects come first, so a failure has something to take back out; "Woken" is an
    // inactive template switched on, which must not start while the file is being read.
    const std::string good = R"(
        {"name": "Good", "components": [{"type": "Probe"}, {"type": "Linker", "fields": {"outside": "/Keeper"}}],
         "children": [{"name": "Kid", "components": [{"type": "Probe"}]}]},
        {"name": "Woken", "template": "templates/dormant.json", "active": true},
    )";
    // good ends with a comma and holds two entries, so bad is the third, which is why messages
    // name objects[2].
    const auto scene = [&](const std::string& bad) { return R"({"objects": [)" + good + bad + "]}"; };
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> fragments;
    } cases[] = {
        {"malformed data", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", {"broken.json:2:16", "malformed data"}},
        {"not an object at the top", "[1, 2]", {"broken.json", "expected an object"}},
        {"unknown component type",
         scene(R"({"name": "Bad", "components": [{"type": "Nope"}]})"),
         {"broken.json", "objects[2]", "'Bad'", "unknown component type 'Nope'"}},
        {"unknown field",
         scene(R"({"name": "Bad", "components": [{"type": "Probe", "fields": {"sped": 2}}]})"),
         {"'Bad'", "fields", "unknown field 'sped' of Probe", "speed, label"}},
        {"string for a float",
         scene(R"({"name": "Bad", "components": [{"type": "Probe", "fields": {"speed": "fast"}}]})"),
         {"'Bad'", "fields.speed", "expected a number, got a string"}},
        {"run-time state set in data",
         scene(R"({"name": "Bad", "components": [{"type": "Probe", "fields": {"frames": 3}}]})"),
         {"fields.frames", "'frames' is run-time state of Probe"}},
        {"dangling object path",
         scene(R"({"name": "Bad", "components": [{"type": "Linker", "fields": {"outside": "/Good/Nowhere"}}]})"),
         {"'Bad'", "fields.outside", "no object at '/Good/Nowhere'"}},
        {"dangling component path",
         scene(R"({"name": "Bad", "components": [{"type": "Linker", "fields": {"sibling": "/Good/Kid:Linker"}}]})"),
         {"fields.sibling", "no Linker component on '/Good/Kid'"}},
        {"unknown layer", scene(R"({"name": "Bad", "layer": "Water"})"), {"'Bad'", "layer", "unknown layer 'Water'"}},
        {"unknown tag", scene(R"({"name": "Bad", "tag": "Boss"})"), {"'Bad'", "tag", "unknown tag 'Boss'"}},
        {"a template that includes itself",
         scene(R"({"name": "Bad", "template": "templates/loop_a.json"})"),
         {"the template includes itself", "templates/loop_a.json -> templates/loop_b.json -> templates/loop_a.json"}},
        {"a missing template file",
         scene(R"({"name": "Bad", "template": "templates/none.json"})"),
         {"templates/none.json", "cannot open"}},
        {"a broken template names the scene and the object using it",
         scene(R"({"name": "Hoop", "template": "templates/broken.json"})"),
         {"broken.json: objects[2] > 'Hoop' > template: in templates/broken.json: 'Broken' > children[0] > 'Inner' > "
          "template: in templates/broken_inner.json: 'BrokenInner' > components[0]: unknown component type 'Nope'"}},
        {"a template path out of the data folder",
         scene(R"({"name": "Bad", "template": "../../../../../../etc/passwd"})"),
         {"'Bad' > template", "the path '../../../../../../etc/passwd' leads outside the data folder"}},
        {"an absolute template path",
         scene(R"({"name": "Bad", "template": "/etc/passwd"})"),
         {"'Bad' > template", "'/etc/passwd' is absolute"}},
        {"a link out of the data folder",
         scene(R"({"name": "Bad", "template": "templates/link.json"})"),
         {"'templates/link.json' leads outside the data folder"}},
        {"an asset path out of the data folder",
         scene(
             R"({"name": "Bad", "components": [{"type": "Spawner", "fields": {"original": {"template": "../x.json"}}}]})"),
         {"fields.original", "'../x.json' leads outside the data folder"}},
        {"a folder as a template",
         scene(R"({"name": "Bad", "template": "templates"})"),
         {"templates: is a folder, not a data file"}},
        {"objects nested too deep",
         scene(nestedObjects(120)),
         {"objects[2] > 'A' > children > ... > children[0] > 'A' > children[0] > 'A'",
          "objects nested deeper than 100 levels"}},
        {"a template copied too deep",
         scene(nestedObjects(50, R"({"name": "T", "template": "templates/tall.json"})")),
         {"'T' > template", "a copy of 'templates/tall.json' here would nest objects deeper than 100 levels"}},
        {"lists nested too deep",
         R"({"objects": [)" + std::string(100000, '['),
         {"broken.json:1:", "nested deeper than 256"}},
        {"a huge layer number",
         scene(R"({"name": "Bad", "layer": 1e20})"),
         {"layer numbers go from 0 to 31, got 1e+20"}},
        {"a long name is cut and a NUL byte is shown",
         scene(R"({"name": "Bad", "components": [{"type": "a\u0000b)" + std::string(100000, 'x') + R"("}]})"),
         {"unknown component type 'a\\x00bxxxx", "xxx...'"}},
        {"an enum number that names no member",
         scene(R"({"name": "Bad", "components": [{"type": "Gauge", "fields": {"mood": 7}}]})"),
         {"fields.mood: no member has the number 7 (expected one of: Calm (0), Busy (1))"}},
        {"a mass of -1",
         scene(R"({"name": "Bad", "components": [{"type": "Gauge", "fields": {"mass": -1}}]})"),
         {"Gauge > fields.mass: must be more than 0, got -1"}},
        {"a share above its range",
         scene(R"({"name": "Bad", "components": [{"type": "Gauge", "fields": {"share": 1.5}}]})"),
         {"fields.share: must be from 0 to 1, got 1.5"}},
        {"a negative count",
         scene(R"({"name": "Bad", "components": [{"type": "Gauge", "fields": {"count": -3}}]})"),
         {"fields.count: must be at least 0, got -3"}},
        {"one axis of a size",
         scene(R"({"name": "Bad", "components": [{"type": "Gauge", "fields": {"size": [1, -2, 1]}}]})"),
         {"fields.size: y: must be at least 0, got -2"}},
        {"one item of a list",
         scene(R"({"name": "Bad", "components": [{"type": "Gauge", "fields": {"ratios": [0.5, 2]}}]})"),
         {"fields.ratios: [1]: must be from 0 to 1, got 2"}},
        {"a field inside a member struct",
         scene(R"({"name": "Bad", "components": [{"type": "Gauge", "fields": {"low": -1}}]})"),
         {"Gauge > fields.low: must be at least 0, got -1"}},
        {"an empty list",
         scene(R"({"name": "Bad", "components": [{"type": "Gauge", "fields": {"stops": []}}]})"),
         {"fields.stops: must not be empty"}},
    };

    // Made outside the scene files, Keeper gives Good's Linker a target and shows that a failed
    // load leaves earlier objects alone.
    Handle<SceneObject> keeper = &world.createObject("Keeper");
    world.addComponent<Probe>(*keeper);
    // Drops the moments of Keeper's own Probe, so the log is empty when the loads start.
    take();
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        try {
            library.loadSceneText(tc.text, "broken.json");
            // Records the failure without leaving the test, so the checks below and the other
            // cases still run.
            ADD_FAILURE() << "loaded without an error";
        } catch (const DataError& e) {
            for (const std::string& f : tc.fragments)
                EXPECT_NE(std::string(e.what()).find(f), std::string::npos) << "'" << f << "' not in: " << e.what();
            // Two cases feed in runs of 100000 characters, so this shows that long input does not
            // fill the message.
            EXPECT_LT(std::string(e.what()).size(), 800u) << "a message stays short: " << e.what();
        }
        // Fatal, since the next line indexes the list.
        ASSERT_EQ(world.roots().size(), 1u) << "only what was there before stays";
        EXPECT_EQ(world.roots()[0], keeper.get());
        EXPECT_EQ(world.components().size(), 1u);
        // Inner in loop_a.json carries this tag, so a child left in the tag lookup after the
        // failed load would show up here.
        EXPECT_EQ(world.findWithTag("Finish"), nullptr);
        EXPECT_TRUE(take().empty()) << "no moment runs for a scene that failed to load";
    }

    // The world is still sound: a good load and a frame afterwards work.
    library.loadSceneText(scene(R"({"name": "Last"})"), "fine.json");
    world.runFrame(frameTime);
    // Keeper plus Good, Woken and Last.
    EXPECT_EQ(world.roots().size(), 4u);
    // A path in a scene may reach an object that was in the world before the load.
    EXPECT_EQ(world.find("/Good")->component<Linker>()->outside.get(), keeper.get());
    // One frame has run and Woken took part in it, so its switch-on in the scene took effect.
    EXPECT_EQ(world.find("/Woken")->component<Probe>()->frames(), 1);
}

// Values on the edges of their limits load, and an enum member may be given by its number.
TEST_F(BadScenes, ValuesOnTheEdgesOfTheirLimitsLoad) {
    // mass may not be 0, so it takes a small positive value; the other limited fields sit right on
    // an end they may reach. stops names the very object being loaded, so a path can point back at
    // its own owner.
    library.loadSceneText(R"({"objects": [{"name": "G", "components": [{"type": "Gauge", "fields": {
        "mass": 0.001, "share": 1, "count": 0, "size": [0, 0, 0], "ratios": [0, 1], "stops": ["/G"], "mood": 1,
        "low": 0, "high": 7}}]}]})",
                          "edges.json");
    const Gauge& g = *world.find("/G")->component<Gauge>();
    EXPECT_EQ(g.mood, Mood::Busy);
    EXPECT_EQ(g.share, 1.0f);
    EXPECT_EQ(g.span.low, 0.0f);
    EXPECT_EQ(g.span.high, 7.0f);
    ASSERT_EQ(g.stops.size(), 1u);
}

class CountingScene : public SceneTest {};

TEST_F(CountingScene, RunsForASecond) {
    library.loadSceneFile("counting_scene.json");
    EXPECT_EQ(world.sceneName(), "Counting");
    // Sixty frames of 1/60 s make the one second that the counts below are based on.
    runFrames(60);

    SceneObject* clockObject = world.find("/Clock");
    ASSERT_NE(clockObject, nullptr);
    EXPECT_EQ(clockObject->layer(), 5);
    EXPECT_EQ(world.findWithTag("Player"), clockObject);
    const auto& clock = *clockObject->component<FrameCounter>();
    // Two for each of the 60 frames, where a FrameCounter added in code counts one, so the figure
    // depends on the scene file.
    EXPECT_EQ(clock.frames_, 120);
    // One second of game time at 0.02 s a step.
    EXPECT_EQ(clock.physicsSteps_, 50);

    // Started before the first frame (frame 0) at 1/60 s per frame.
    const auto& tour = *world.find("/Tour")->component<RoutineTour>();
    EXPECT_EQ(tour.nextFrames_, 59);
    EXPECT_EQ(tour.endsOfFrame_, 60);
    // At 60 frames a second, 30 frames are 0.5 s and 15 are 0.25 s.
    EXPECT_EQ(tour.secondsDoneAt_, 30);
    EXPECT_EQ(tour.realSecondsDoneAt_, 15);
    EXPECT_EQ(world.routineCount(), 2u) << "the two timed routines are done";

    // One ring for every three frames on average; Ear must hear each of them.
    EXPECT_EQ(world.find("/Bell")->component<Bell>()->rings_, 20);
    EXPECT_EQ(world.find("/Ear")->component<Listener>()->heard_, 20);
    EXPECT_EQ(world.find("/DeafEar")->component<Listener>()->heard_, 0);
    // Ear is the one subscriber, so DeafEar is not on the list at the end.
    EXPECT_EQ(bell().subscriberCount(), 1u);
}

}  // namespace
}  // namespace qf::scenetest

namespace qf::scenetest {
namespace {

class ParentedEntries : public SceneTest {};

// A top-level entry can hang itself under an object from an included template; a parent
// that is not built yet is an error naming the path.
TEST_F(ParentedEntries, HangUnderAnEarlierObject) {
    // Entries are built in file order: Ship's template is in place before Flag looks up its parent
    // by path.
    library.loadSceneText(R"({"objects": [
        {"name": "Ship", "template": "templates/ship.json"},
        {"name": "Flag", "parent": "/Ship", "components": [{"type": "Probe"}]}]})",
                          "parented.json");
    SceneObject* flag = world.find("/Ship/Flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_NE(flag->component<Probe>(), nullptr);

    // A second world, so the Ship and Flag loaded above cannot affect the checks. lib works on
    // other, so it is declared after it and destroyed before it.
    World other;
    SceneLibrary lib(other, testSettings(), committedData());
    try {
        // Later is in the same file, yet the parent is looked up when Flag is built, not once the
        // whole file has been built.
        lib.loadSceneText(R"({"objects": [{"name": "Flag", "parent": "/Later"}, {"name": "Later"}]})", "late.json");
        FAIL() << "a parent that comes later must be refused";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("no object at '/Later'"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(other.roots().empty());
}

}  // namespace
}  // namespace qf::scenetest
