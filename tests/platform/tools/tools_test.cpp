// The level maker's tools on the real game: a changed file reloads the running scene at the
// same level, a broken one leaves it running; pause and steps; the inspector's selection
// and edits, seen in the next frame's dump.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "../../support/temp_folder.hpp"
#include "game_types.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/app/game_session.hpp"
#include "platform/math/mat4.hpp"
#include "platform/render/render_components.hpp"
#include "platform/tools/dev_tools.hpp"

namespace qf {
namespace {

namespace fs = std::filesystem;
using testing_support::readText;
using testing_support::TempFolder;

// Both registrations run before the session is built, as the scene's components are looked up by
// type name. Setting makeTools gives the session a DevTools, which toolsOf counts on.
SessionOptions withTools(const fs::path& data, const char* scene) {
    registerEngineTypes();
    registerGameTypes();
    SessionOptions so;
    so.dataDir = data;
    so.scene = scene;
    so.makeTools = &makeDevTools;
    return so;
}

// The cast is unchecked, so the session must have been made with the options from withTools; it
// must also hold tools, since the pointer is dereferenced straight away.
DevTools& toolsOf(GameSession& s) { return static_cast<DevTools&>(*s.tools()); }

// The game's data in a folder of the test's own, to edit.
struct DataCopy {
    // As a member, the folder exists before the constructor body copies the scenes into it.
    TempFolder dir{"qf-tools"};
    DataCopy() { fs::copy(fs::path(QF_SOURCE_DIR) / "scenes", dir.path() / "scenes", fs::copy_options::recursive); }
    // Changes only the first occurrence, which must match the file's text exactly, spaces
    // included. A failed ASSERT leaves this helper alone: the calling test is marked failed but
    // runs on with the file unedited.
    void replace(const char* file, std::string_view from, std::string_view to) {
        const fs::path p = dir.path() / file;
        std::string text = readText(p);
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        // Read before the write, which would replace it. Counting from the old time puts each edit
        // two seconds after the last, however quickly the test runs.
        const auto before = fs::last_write_time(p);
        // The unnamed stream closes at the end of this statement, so its text is on disk before
        // the time is set. A stream still open could flush later and overwrite that time.
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
        // A coarse file clock could give the same time to the edit.
        fs::last_write_time(p, before + std::chrono::seconds(2));
    }
};

// Looks a field up in a parsed dump, giving null when no object has the path or none of its
// components has the type. The field name itself must be there, because operator[] on a const json
// does not add a missing key.
nlohmann::json field(const nlohmann::json& dump, std::string_view path, std::string_view type, const char* name) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path)
            for (const auto& c : o["components"])
                if (c["type"] == type) return c["fields"][name];
    return nullptr;
}

// If the player is not in the dump, field gives null and get<int> throws, so a missing player
// fails the test instead of passing for some level.
int playerLevel(GameSession& s) {
    return field(nlohmann::json::parse(s.dump()), "/Base/Game", "Player", "level").get<int>();
}

void steps(GameSession& s, int n) {
    for (int i = 0; i < n; ++i) s.step();
}

TEST(HotReload, AChangedTemplateReloadsTheSceneAtItsLevelAndABrokenOneKeepsItRunning) {
    DataCopy data;
    GameSession session(withTools(data.dir.path(), "hoops"));
    // The level goes into the store first, then the scene is loaded, so that the player starts at
    // level 2 and not at its default.
    session.store().setInt("level", 2);
    session.world().loadScene(0);
    steps(session, 30);
    ASSERT_EQ(playerLevel(session), 2);
    const auto& watched = toolsOf(session).reload.watch().files();
    // The watch list is searched for the canonical path, because a temporary folder reached
    // through a symbolic link would otherwise be spelled differently and not compare equal.
    EXPECT_NE(
        std::find(watched.begin(), watched.end(), fs::weakly_canonical(data.dir.path() / "scenes/templates/hoop.json")),
        watched.end())
        << "a template the scene uses is watched";

    // Old and new text have the same length, so the file's size does not give the edit away; the
    // later time set by replace does.
    data.replace("scenes/templates/hoop.json", "\"radius\": 1.05", "\"radius\": 1.25");
    steps(session, 70);  // the files are looked at once a second
    HotReload& reload = toolsOf(session).reload;
    EXPECT_EQ(reload.reloads(), 1);
    EXPECT_EQ(reload.error(), "");
    EXPECT_EQ(playerLevel(session), 2);
    // Counts the colliders checked, so that the loop cannot pass by matching none.
    int radii = 0;
    for (Component* c : session.world().components())
        if (c->typeName() == "SphereCollider" && c->object().layer() == 8) {
            EXPECT_FLOAT_EQ(*static_cast<float*>(c->type().field("radius")->access(*c)), 1.25f);
            ++radii;
        }
    EXPECT_GT(radii, 0);

    data.replace("scenes/templates/hoop.json", "\"radius\": 1.25", "\"radius\": \"big\"");
    // Taken after the edit but before any step, so the count must rise by exactly 70: the failed
    // load may not cost the running scene a single frame.
    const auto frame = session.world().time().frameCount;
    steps(session, 70);
    EXPECT_EQ(reload.reloads(), 1) << "a broken file does not replace the scene";
    EXPECT_NE(reload.error().find("scenes/templates/hoop.json"), std::string::npos) << reload.error();
    EXPECT_NE(reload.error().find("radius"), std::string::npos) << reload.error();
    EXPECT_EQ(session.world().time().frameCount, frame + 70) << "the old scene keeps running";
    EXPECT_EQ(playerLevel(session), 2);

    data.replace("scenes/templates/hoop.json", "\"radius\": \"big\"", "\"radius\": 1.1");
    steps(session, 70);
    // Two, not three: the broken file in between was not counted, and the good load also cleared
    // its error.
    EXPECT_EQ(reload.reloads(), 2);
    EXPECT_EQ(reload.error(), "");
}

// Counts the physics steps of a world.
struct StepCounter final : WorldSystem {
    // Never reset, so a test compares it with a value read just before.
    int steps = 0;
    void physicsStep(World&, float) override { ++steps; }
};

TEST(TimeControl, PauseRunsNothingAndStepsAdvanceOneFrameOrOnePhysicsStep) {
    GameSession session(withTools(QF_SOURCE_DIR, "hoops"));
    StepCounter counter;
    // The world is given a pointer to a local that is destroyed before the session, hence the
    // removeSystem at the end. The checks in between are EXPECTs, as a failed ASSERT would return
    // early and skip it.
    session.world().addSystem(&counter);
    steps(session, 7);  // physics out of phase with the frames
    TimeControl& time = toolsOf(session).time;
    time.setPaused(true);
    const auto frame = session.world().time().frameCount;
    const double gameTime = session.world().time().time;
    steps(session, 10);
    EXPECT_EQ(session.world().time().frameCount, frame);
    EXPECT_EQ(session.world().time().time, gameTime);

    // One request is good for one frame: the five calls below use it up in the first frame that
    // runs and then stand still again.
    time.stepFrame();
    steps(session, 5);
    EXPECT_EQ(session.world().time().frameCount, frame + 1);
    // Repeated so that physics steps are asked for at different points between frames. Each must
    // give exactly one, whatever the phase.
    for (int i = 0; i < 5; ++i) {
        const int before = counter.steps;
        time.stepPhysics();
        steps(session, 3);
        EXPECT_EQ(counter.steps, before + 1) << "step " << i;
    }
    // One frame from stepFrame and one from each of the five physics steps.
    EXPECT_EQ(session.world().time().frameCount, frame + 6);

    time.setPaused(false);
    time.setScale(0.5f);
    const double t0 = session.world().time().time;
    steps(session, 6);
    // Six frames of 1/60 s at half speed make 0.05 s of game time.
    EXPECT_NEAR(session.world().time().time - t0, 6 * 0.5 / 60, 1e-6);
    session.world().removeSystem(&counter);
}

TEST(Inspector, SelectsByPathAndByClickAndAnEditShowsInTheNextDump) {
    GameSession session(withTools(QF_SOURCE_DIR, "hoops"));
    steps(session, 5);
    Inspector& inspector = toolsOf(session).inspector;

    std::vector<Inspector::TreeRow> rows;
    // The filter ignores case: "game" finds "/Base/Game".
    inspector.tree("game", rows);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].object->path(), "/Base") << "the objects above a match stay in the tree";
    EXPECT_EQ(rows[1].object->path(), "/Base/Game");
    EXPECT_EQ(rows[1].depth, 1);

    // Edits go to the selected object. "Player.maxSpeed" names a component and its field, while
    // plain "position" belongs to the object itself.
    ASSERT_TRUE(inspector.select("/Base/Game"));
    inspector.edit("Player.maxSpeed", "7.5");
    inspector.edit("position", "[1, 2, 3]");
    EXPECT_THROW(inspector.edit("Player.maxSpeed", "fast"), DataError);
    EXPECT_THROW(inspector.edit("Player.nothing", "1"), DataError);
    steps(session, 1);
    const auto dump = nlohmann::json::parse(session.dump());
    // Still 7.5, so the two refused edits above changed nothing.
    EXPECT_EQ(field(dump, "/Base/Game", "Player", "maxSpeed"), 7.5);
    // The position is kept on the object and not in a component, so field cannot fetch it.
    for (const auto& o : dump["objects"])
        if (o["path"] == "/Base/Game") {
            EXPECT_EQ(o["position"], nlohmann::json::parse("[1.0, 2.0, 3.0]"));
        }
    EXPECT_EQ(dump["tools"]["selected"], "/Base/Game");

    // A click on the drone, where the main camera shows it.
    SceneObject* drone = session.world().findWithTag("Player");
    ASSERT_NE(drone, nullptr);
    const Vec2 screen{540, 960};
    const Vec4 clip = Camera::main(session.world())->viewProjection(screen) *
                      Vec4{drone->position().x, drone->position().y, drone->position().z, 1};
    // Dividing by w gives -1 to 1 on each axis, which is mapped to 0 to the screen size: a point
    // at the centre, 0 and 0, lands on pixel 270, 480.
    const Vec2 pixel{(clip.x / clip.w + 1) / 2 * screen.x, (clip.y / clip.w + 1) / 2 * screen.y};
    ASSERT_TRUE(inspector.selectAt(pixel, screen));
    EXPECT_EQ(inspector.selected(), drone) << inspector.selected()->path();
}

// Each kind of field is set as the scene file would set it: a member by name, layers by name,
// a reference by the path of an object of the running scene, and a mode the component applies
// when created applies at once.
TEST(Inspector, EditsTakeEffectAsTheSameValueWouldFromTheSceneFile) {
    GameSession session(withTools(QF_SOURCE_DIR, "water"));
    steps(session, 2);
    Inspector& inspector = toolsOf(session).inspector;
    ASSERT_TRUE(inspector.select("/Main Camera"));
    Camera* camera = inspector.selected()->component<Camera>();
    // The depth texture has to be on at the start, or turning it off below would prove nothing.
    ASSERT_TRUE(camera->depthTexture);

    // No step runs between the edit and the check, so the camera must change within the call to
    // edit.
    inspector.edit("CameraDepthTextureMode.depthTextureMode", "None");
    EXPECT_FALSE(camera->depthTexture);
    inspector.edit("CameraDepthTextureMode.depthTextureMode", "DepthNormals");
    EXPECT_TRUE(camera->depthTexture && camera->normalsTexture);

    // The label is what edit takes; type and name find the same field in the dump. Layer names
    // turn into bits, so "Default" and "UI" are expected as 1 + 32 = 33.
    struct Case {
        const char* label;
        const char* text;
        const char* type;
        const char* name;
        nlohmann::json dumped;  // null: refused, the field as it was
    } cases[] = {
        {"Camera.clear", "SolidColour", "Camera", "clear", "SolidColour"},
        {"Camera.clear", "Purple", "Camera", "clear", nullptr},
        {"Camera.cullingMask", R"(["Default", "UI"])", "Camera", "cullingMask", 1 + 32},
        {"Camera.cullingMask", R"(["Nowhere"])", "Camera", "cullingMask", nullptr},
        {"Camera.fieldOfView", "-0.25", "Camera", "fieldOfView", nullptr},  // below its limit
        {"Camera.fieldOfView", "2.5", "Camera", "fieldOfView", 2.5},
        {"LookAtTarget.target", "/Pool/Duck", "LookAtTarget", "target", "/Pool/Duck"},
        {"LookAtTarget.target", "/Pool/Nothing", "LookAtTarget", "target", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " = " + c.text);
        // Read afresh for each case, since the cases share one session and accepted edits add up:
        // after "Purple" is refused, the field must still be "SolidColour".
        const auto before = field(nlohmann::json::parse(session.dump()), "/Main Camera", c.type, c.name);
        if (c.dumped.is_null()) {
            EXPECT_THROW(inspector.edit(c.label, c.text), DataError);
            EXPECT_EQ(field(nlohmann::json::parse(session.dump()), "/Main Camera", c.type, c.name), before);
        } else {
            inspector.edit(c.label, c.text);
            EXPECT_EQ(field(nlohmann::json::parse(session.dump()), "/Main Camera", c.type, c.name), c.dumped);
        }
    }
}

// A reload keeps the selection (by path, in the new objects), and while paused it shows the
// new scene prepared for play: one frame that lasts no time runs.
TEST(HotReload, KeepsTheSelectionAndWhilePausedRunsOneFrameOfNoTime) {
    DataCopy data;
    GameSession session(withTools(data.dir.path(), "water"));
    steps(session, 5);
    DevTools& tools = toolsOf(session);
    ASSERT_TRUE(tools.inspector.select("/Pool/Duck"));
    // Kept only to compare addresses; it must not be dereferenced after the reload, which replaces
    // the objects.
    SceneObject* before = tools.inspector.selected();
    tools.time.setPaused(true);
    const auto frame = session.world().time().frameCount;
    const double time = session.world().time().time;

    data.replace("scenes/water.json", "\"fieldOfView\": 55", "\"fieldOfView\": 50");
    // The files are still looked at while paused, though these 70 calls advance the world by one
    // frame only.
    steps(session, 70);
    ASSERT_EQ(tools.reload.reloads(), 1) << tools.reload.error();
    ASSERT_NE(tools.inspector.selected(), nullptr);
    EXPECT_NE(tools.inspector.selected(), before) << "the reload made new objects";
    EXPECT_EQ(tools.inspector.selected()->path(), "/Pool/Duck");
    EXPECT_EQ(session.world().time().frameCount, frame + 1);
    // Compared exactly, as the one frame after the reload must add no time at all.
    EXPECT_EQ(session.world().time().time, time);

    data.replace("scenes/water.json", "\"fieldOfView\": 50", "\"fieldOfView\": \"wide\"");
    steps(session, 70);
    EXPECT_NE(tools.reload.error().find("fieldOfView"), std::string::npos) << tools.reload.error();
    // The failed reload left the old objects in place, and the selection with them.
    EXPECT_EQ(tools.inspector.selected()->path(), "/Pool/Duck");
}

}  // namespace
}  // namespace qf
