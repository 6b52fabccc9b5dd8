// The inspector as laid out over the game: the tree's rows and their indents, clicks on rows,
// fields and buttons, typing into a field or the filter, and the input the game no longer
// sees while the tools take it.
#include <gtest/gtest.h>

#include "game_types.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/app/game_session.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/tools/dev_tools.hpp"

namespace qf {
namespace {

using Box = InspectorPanel::Box;
using Action = InspectorPanel::Action;

constexpr Vec2 kScreen{540, 960};

// Gives each test its own live session with the tools switched on. Tests drive the panel directly
// through click and type, or through the input feed, and then read back the boxes of the latest
// layout.
struct Panel : testing::Test {
    static SessionOptions options() {
        // Both registrations run while the session's constructor argument is being built, so the
        // types are known before the scene is loaded. They run again for each test.
        registerEngineTypes();
        registerGameTypes();
        SessionOptions so;
        so.dataDir = QF_SOURCE_DIR;
        so.scene = "hoops";
        so.tools = true;
        return so;
    }
    // Declaration order matters: tools and panel are references reached through session, so it has
    // to be constructed first.
    GameSession session{options()};
    DevTools& tools = *session.tools();
    InspectorPanel& panel = tools.panel;

    void layout() { panel.layout(kScreen, tools.facts); }
    // Returns the first match in the panel's box order, with an empty text matching any box of
    // that action. The pointer refers to a box of the current layout, so look it up again after
    // layout or click.
    const Box* find(Action action, std::string_view text = {}) const {
        for (const Box& b : panel.boxes())
            if (b.action == action && (text.empty() || b.text == text)) return &b;
        return nullptr;
    }
    static Vec2 centre(const Box& b) { return {b.rect.x + b.rect.width / 2, b.rect.y + b.rect.height / 2}; }
    // Clicks the box and lays out again, as the next drawn frame does.
    void click(const Box* b) {
        // A failed ASSERT here leaves only this helper; the calling test carries on.
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(panel.click(centre(*b)));
        layout();
    }
    void type(std::string_view keys) {
        for (char c : keys) {
            // The period and minus go to their keys directly; other characters are looked up by
            // their one-character name.
            const Key k = c == '.' ? Key::Period : c == '-' ? Key::Minus : keyFromName(std::string(1, c)).value();
            EXPECT_TRUE(panel.key(k, false));
        }
    }
};

TEST_F(Panel, TreeRowsFollowTheTreeIndentedByDepthAndInsideThePanel) {
    layout();
    std::vector<Inspector::TreeRow> tree;
    // An empty filter yields the whole tree. Only as many entries as the panel shows rows are
    // compared.
    tools.inspector.tree("", tree);
    std::vector<const Box*> rows;
    for (const Box& b : panel.boxes())
        if (b.action == Action::Row) rows.push_back(&b);
    ASSERT_GE(rows.size(), 4u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->index, static_cast<int>(i));
        EXPECT_EQ(rows[i]->text, tree[i].object->name());
        if (i > 0) {
            // Screen y grows upwards here: the top edge of a row, y + height, meets the y of the
            // row before it.
            EXPECT_FLOAT_EQ(rows[i]->rect.y + rows[i]->rect.height, rows[i - 1]->rect.y) << "rows stack down without gaps";
            // Indent must grow exactly where depth grows. For a sibling, or a step back out, both
            // sides are false.
            EXPECT_EQ(rows[i]->indent > rows[i - 1]->indent, tree[i].depth > tree[i - 1].depth);
        }
    }
    const ScreenRect area = panel.area();
    for (const Box& b : panel.boxes()) {
        EXPECT_GE(b.rect.y, area.y - 0.01f) << b.text;
        EXPECT_LE(b.rect.x + b.rect.width, area.x + area.width + 0.01f) << b.text;
    }
    EXPECT_LE(area.width, kScreen.x * 0.62f + 0.01f) << "part of the picture stays in view";
    EXPECT_FALSE(panel.click({kScreen.x - 5, 5})) << "outside the panel";
}

TEST_F(Panel, ARowClickSelectsAndAFieldTakesTypedTextOnEnter) {
    layout();
    click(find(Action::Row, "Game"));
    ASSERT_NE(tools.inspector.selected(), nullptr);
    EXPECT_EQ(tools.inspector.selected()->path(), "/Base/Game");

    click(find(Action::Field, "Player.maxSpeed"));
    ASSERT_TRUE(panel.typing());
    // Twelve presses are more than the old value needs, so the field is empty before typing.
    for (int i = 0; i < 12; ++i) panel.key(Key::Backspace, false);
    type("12.5");
    EXPECT_TRUE(panel.key(Key::Enter, false));
    EXPECT_FALSE(panel.typing());
    EXPECT_TRUE(panel.problem().empty()) << panel.problem();
    layout();
    // A field has two boxes with the same action and index, label first. Searching by the label's
    // text finds the first, and label + 1 is the value.
    const Box* label = find(Action::Field, "Player.maxSpeed");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ((label + 1)->text, "12.5") << "the value beside its label";

    // Text the field cannot take stays for correcting, with the problem shown.
    click(label);
    // Moves the cursor behind "12.5", so the typed letter makes it "12.5x", which is no number.
    panel.key(Key::End, false);
    type("x");
    panel.key(Key::Enter, false);
    EXPECT_TRUE(panel.typing());
    EXPECT_NE(panel.problem().find("Player.maxSpeed"), std::string::npos) << panel.problem();
    // The cursor moves: "12.5x" less its last letter, then a digit at the front.
    panel.key(Key::Backspace, false);
    panel.key(Key::Home, false);
    type("2");
    panel.key(Key::Enter, false);
    EXPECT_FALSE(panel.typing());
    layout();
    EXPECT_EQ((find(Action::Field, "Player.maxSpeed") + 1)->text, "212.5");
}

TEST_F(Panel, AFlagFlipsOnAClickAndRunTimeStateIsNotEditable) {
    layout();
    click(find(Action::Row, "Game"));
    const Box* flag = nullptr;
    for (const Box& b : panel.boxes())
        if (b.action == Action::Field && (b.text == "true" || b.text == "false")) flag = &b;
    ASSERT_NE(flag, nullptr) << "the game object has a flag field in view";
    // Text and index are copied because click lays the panel out again, after which flag may no
    // longer point at a valid box.
    const std::string before = flag->text;
    const int index = flag->index;
    click(flag);
    EXPECT_FALSE(panel.typing());
    const Box* after = nullptr;
    for (const Box& b : panel.boxes())
        if (b.action == Action::Field && b.index == index) after = &b;  // the value, right of the label
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->text, before == "true" ? "false" : "true");

    std::vector<Inspector::FieldRow> fields;
    tools.inspector.fields(fields);
    // One read-only field is enough. The break also matters because click lays out again, and the
    // loop must not go on over boxes that were rebuilt.
    for (const Box& b : panel.boxes())
        if (b.action == Action::Field && !fields[static_cast<std::size_t>(b.index)].editable) {
            click(&b);
            EXPECT_FALSE(panel.typing()) << fields[static_cast<std::size_t>(b.index)].label;
            break;
        }
}

TEST_F(Panel, TheFilterNarrowsTheTreeAndButtonsSwitchTimeAndOverlays) {
    layout();
    click(find(Action::Filter));
    type("levelbar");
    layout();
    std::vector<std::string> names;
    for (const Box& b : panel.boxes())
        if (b.action == Action::Row) names.push_back(b.text);
    // Lower-case typing finds "LevelBar", so case is ignored. The match comes last because parents
    // are listed before their children.
    EXPECT_EQ(names.back(), "LevelBar");
    EXPECT_LT(names.size(), 6u) << "only the match and the objects above it";
    panel.key(Key::Escape, false);
    EXPECT_EQ(panel.filter(), "levelbar") << "the filter stays once typing ends";

    click(find(Action::Pause));
    EXPECT_TRUE(tools.time.paused());
    click(find(Action::Bodies));
    EXPECT_TRUE(tools.overlays.bodies);
    // While paused the same button reads "run"; click has already laid the panel out again, so the
    // new text can be found.
    click(find(Action::Pause, "run"));
    EXPECT_FALSE(tools.time.paused());
}

TEST_F(Panel, WhileOpenTheGameSeesNeitherTouchesOnThePanelNorTypedKeys) {
    InputState& game = session.input();
    // Events go into this feed rather than into game, so the tools can take them or pass them on.
    InputFeed& feed = tools.inputThrough(game);
    tools.inspectorOpen = true;
    layout();
    const Vec2 onPanel = centre(*find(Action::Row, "Game"));

    game.beginFrame();
    feed.touchDown(onPanel);
    game.endFeed(1 / 60.f);
    EXPECT_FALSE(game.pointerHeld());
    EXPECT_EQ(tools.inspector.selected()->path(), "/Base/Game");
    game.beginFrame();
    // The panel's touch has to end before the next one begins, so that the second is judged by its
    // own position.
    feed.touchUp();
    feed.touchDown({500, 100});  // into the picture of a running game: the game's
    game.endFeed(1 / 60.f);
    EXPECT_TRUE(game.pointerHeld());
    feed.touchUp();

    layout();
    panel.click(centre(*find(Action::Filter)));
    game.beginFrame();
    feed.keyDown(Key::Space);
    feed.keyDown(Key::F2);
    game.endFeed(1 / 60.f);
    EXPECT_FALSE(game.keyHeld(Key::Space)) << "typed into the filter";
    EXPECT_TRUE(game.keyHeld(Key::F2)) << "the tools' own keys still work";
    EXPECT_EQ(panel.filter(), " ");
    game.beginFrame();
    feed.keyUp(Key::Space);
    game.endFeed(1 / 60.f);
    EXPECT_FALSE(game.keyReleased(Key::Space)) << "its release stays with the tools as well";

    // Three fingers toggle the inspector: closed here, open again at the end. Two fingers leave it
    // unchanged.
    feed.fingersDown(3);
    EXPECT_FALSE(tools.inspectorOpen) << "a three-finger tap closes it";
    feed.fingersDown(2);
    EXPECT_FALSE(tools.inspectorOpen);
    feed.fingersDown(3);
    EXPECT_TRUE(tools.inspectorOpen);
}

TEST(PhysicsPicture, CollidersTriggersAndContactsGiveTheirOwnLines) {
    PhysicsWorld world;
    ColliderDef ground;
    ground.shape = BoxShape{{10, 0.5f, 10}};
    // Box sizes are half extents, so this ground's top lies at y = 0.5.
    world.addCollider(ground);
    ColliderDef zone;
    zone.shape = SphereShape{1};
    zone.trigger = true;
    zone.position = {0, 5, 0};
    world.addCollider(zone);
    BodyDef crate;
    // The crate's underside starts at 1.2 - 0.5 = 0.7, a gap of 0.2 above the ground, and thirty
    // steps give it half a second to land. At x = 3 it stays clear of the trigger sphere of radius
    // 1.
    crate.position = {3, 1.2f, 0};
    const BodyId body = world.addBody(crate);
    ColliderDef crateShape;
    crateShape.shape = BoxShape{{0.5f, 0.5f, 0.5f}};
    crateShape.body = body;
    world.addCollider(crateShape);
    for (int i = 0; i < 30; ++i) world.step(1 / 60.f);

    std::vector<DebugLine> lines;
    world.debugLines(lines, true);
    auto count = [&](DebugLine::Kind k) {
        return std::count_if(lines.begin(), lines.end(), [&](const DebugLine& l) { return l.kind == k; });
    };
    EXPECT_EQ(count(DebugLine::Kind::Static), 12) << "a box's edges";
    EXPECT_GT(count(DebugLine::Kind::Trigger), 0);
    // The crate may or may not have fallen asleep by now, so both kinds are added; its 12 edges
    // appear either way.
    EXPECT_EQ(count(DebugLine::Kind::Moving) + count(DebugLine::Kind::Sleeping), 12);
    EXPECT_GT(count(DebugLine::Kind::Contact), 0) << "the crate rests on the ground";
    for (const DebugLine& l : lines)
        if (l.kind == DebugLine::Kind::Contact) {
            EXPECT_NEAR(std::min(l.from.y, l.to.y), 0.5f, 0.05f);
        }
    // Reuses the same vector: finding no contacts afterwards shows that the call replaces the old
    // lines instead of appending to them.
    world.debugLines(lines, false);
    EXPECT_EQ(count(DebugLine::Kind::Contact), 0);
}

}  // namespace
}  // namespace qf
