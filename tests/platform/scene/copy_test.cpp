// Copies of objects and templates, and the remapping of references inside them.
#include <gtest/gtest.h>

#include "scene_fixture.hpp"

namespace qf::scenetest {
namespace {

using Calls = std::vector<std::string>;

class Copies : public SceneTest {};

// Ship (Linker) > Engine (Probe, Lamp) and Hold (inactive); the Linker also points at Sun,
// which is outside the copied tree.
struct ShipParts {
    // Plain pointers to objects the world owns; they must not be used once the ship has been
    // destroyed.
    SceneObject* ship;
    SceneObject* engine;
    SceneObject* hold;
};

// Fills a root made by the caller, so the same tree can hang under a template or under an object
// of the scene. The returned pointers let a test compare the originals with their copies.
ShipParts buildShip(World& w, SceneObject& ship, SceneObject& sun) {
    SceneObject& engine = w.createObject("Engine", &ship);
    Probe& probe = w.addComponent<Probe>(engine);
    probe.speed = 3;
    // Run-time state, set to something other than 0 so that a copy starting afresh can be told
    // from one that took the value along.
    probe.frames_ = 7;
    Lamp& lamp = w.addComponent<Lamp>(engine);
    SceneObject& hold = w.createObject("Hold", &ship);
    hold.setActive(false);
    w.addComponent<Probe>(hold);
    Linker& l = w.addComponent<Linker>(ship);
    l.root = &ship;
    l.sibling = &probe;
    l.outside = &sun;
    // Two references into the tree and one out of it in a single list, so remapping has to decide
    // for each element.
    l.crew = {&engine, &hold, &sun};
    l.onPress = {{&lamp, "Press"}};
    return {&ship, &engine, &hold};
}

TEST_F(Copies, ReferencesInsideTheCopyPointAtTheCopies) {
    SceneObject& sun = world.createObject("Sun");
    const struct {
        const char* what;
        bool fromTemplate;
    } cases[] = {{"a template", true}, {"an object of the scene", false}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        SceneObject& root = tc.fromTemplate ? world.createTemplateRoot("Ship") : world.createObject("Ship");
        const ShipParts original = buildShip(world, root, sun);
        // Both kinds of root go through the same call and must meet the same expectations.
        SceneObject& copy = world.copy(root);

        SceneObject* engine = copy.findChild("Engine");
        SceneObject* hold = copy.findChild("Hold");
        ASSERT_TRUE(engine && hold);
        auto& l = *copy.component<Linker>();
        EXPECT_EQ(l.root.get(), &copy);
        EXPECT_EQ(l.sibling.get(), engine->component<Probe>());
        EXPECT_EQ(l.outside.get(), &sun) << "outside the copied tree stays";
        ASSERT_EQ(l.crew.size(), 3u);
        EXPECT_EQ(l.crew[0].get(), engine);
        EXPECT_EQ(l.crew[1].get(), hold);
        EXPECT_EQ(l.crew[2].get(), &sun);

        invokeActions(l.onPress);
        // One press on the copy's lamp and none on the original's shows that the bound action's
        // target was remapped along with the plain references.
        EXPECT_EQ(engine->component<Lamp>()->presses_, 1);
        EXPECT_EQ(original.engine->component<Lamp>()->presses_, 0);

        // The original keeps pointing at its own parts.
        auto& ol = *original.ship->component<Linker>();
        EXPECT_EQ(ol.root.get(), original.ship);
        EXPECT_EQ(ol.crew[1].get(), original.hold);

        // Scene-set fields and activity come along; run-time state starts afresh.
        EXPECT_EQ(engine->component<Probe>()->speed, 3);
        EXPECT_EQ(engine->component<Probe>()->frames_, 0);
        EXPECT_TRUE(copy.activeSelf());
        EXPECT_FALSE(hold->activeSelf());
        EXPECT_TRUE(engine->component<Probe>()->isActiveAndEnabled());
        // Hold's Probe has its own flag on, but the inactive state copied with its object keeps it
        // from running.
        EXPECT_FALSE(hold->component<Probe>()->isActiveAndEnabled());
        world.destroy(copy);
        if (!tc.fromTemplate) world.destroy(root);
        // Destruction is carried out at the end of a frame, so this clears the ship away before
        // the next case; Sun stays for both.
        world.runFrame(frameTime);
    }
}

TEST_F(Copies, CopyKeepsTheOriginalsActiveStateAndEnabledFlags) {
    SceneObject& off = world.createObject("Off");
    // Switched off before any component is added, so neither Probe starts in the original.
    off.setActive(false);
    Probe& p = world.addComponent<Probe>(off);
    p.setEnabled(false);
    world.addComponent<Probe>(world.createObject("Kid", &off));
    take();

    SceneObject& copy = world.copy(off);
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_TRUE(take().empty()) << "nothing of an inactive copy starts";

    copy.setActive(true);
    // Activation makes up for the skipped start, parent before child. Off's Probe is created but
    // gets no "enabled" entry, because its copied flag is off; Kid's gets both.
    EXPECT_EQ(take(), (Calls{"Off.created", "Kid.created", "Kid.enabled"}));
    EXPECT_FALSE(copy.component<Probe>()->enabled());
}

TEST_F(Copies, CopiesOfATemplateFileEachPointAtTheirOwnParts) {
    SceneObject& tpl = library.templateFile("templates/ship.json");
    // Compares addresses: a different spelling of the same path has to lead to the same loaded
    // object, not to a second one.
    EXPECT_EQ(&library.templateFile("./templates/../templates/ship.json"), &tpl) << "loaded once";
    EXPECT_FALSE(tpl.activeInHierarchy());
    EXPECT_TRUE(world.roots().empty()) << "a template is in no scene";

    SceneObject& a = world.copy(tpl);
    SceneObject& b = world.copy(tpl);
    EXPECT_EQ(a.name(), "Ship");
    // Two copies are checked because references left pointing at the template, or at the other
    // copy, would fail the pointer comparisons; a shared lamp would also show two presses instead
    // of one.
    for (SceneObject* s : {&a, &b}) {
        SceneObject* engine = s->findChild("Engine");
        ASSERT_NE(engine, nullptr);
        const Linker& l = *s->component<Linker>();
        EXPECT_EQ(l.root.get(), s);
        EXPECT_EQ(l.sibling.get(), engine->component<Probe>());
        EXPECT_EQ(l.sibling->speed, 4);
        ASSERT_EQ(l.crew.size(), 2u);
        EXPECT_EQ(l.crew[0].get(), engine);
        EXPECT_EQ(l.crew[1].get(), s->findChild("Engine/Bolt"));
        invokeActions(l.onPress);
        EXPECT_EQ(engine->component<Lamp>()->presses_, 1);
    }
    // Two pairs for two copies: loading the template itself started nothing, or its entries would
    // stand here as well.
    EXPECT_EQ(take(), (Calls{"Engine.created", "Engine.enabled", "Engine.created", "Engine.enabled"}));
}

}  // namespace
}  // namespace qf::scenetest

namespace qf::scenetest {
namespace {

// Code may build hierarchies deeper than data can; copying and destroying them walks
// without recursion (a chain this deep once overflowed the stack in the copy).
TEST_F(Copies, DeepChainsCopyAndGoWithoutRecursion) {
    constexpr int depth = 100000;
    SceneObject* at = &world.createObject("Top");
    // Starts at 1 because Top is the first level. Afterwards "at" is the deepest object, so the
    // Probe sits at the bottom and Top has to be found by its path.
    for (int i = 1; i < depth; ++i) at = &world.createObject("L", at);
    world.addComponent<Probe>(*at);
    SceneObject& copy = world.copy(*world.find("/Top"));
    int levels = 0;
    // Follows first children only, which is enough because no object in the chain has more than
    // one; it is a loop so that the check itself does not recurse either.
    for (const SceneObject* o = &copy; o; o = o->childCount() ? o->child(0) : nullptr) ++levels;
    EXPECT_EQ(levels, depth);
    world.destroy(*world.find("/Top"));
    world.destroy(copy);
    // The frame carries out both destructions, taking down two chains of 100000 objects.
    runFrames(1);
    EXPECT_TRUE(world.roots().empty());
}

}  // namespace
}  // namespace qf::scenetest

namespace qf::scenetest {
namespace {

// A lookup by tag answers from an index: it must follow tags set, changed and copied, and
// objects deactivated and destroyed, and still give the first object made that qualifies.
TEST_F(Copies, TagLookupsFollowEveryChangeAndTakeTheFirstObjectMade) {
    for (int i = 0; i < 50; ++i) world.createObject("Filler" + std::to_string(i));
    SceneObject& first = world.createObject("First");
    SceneObject& second = world.createObject("Second", &first);
    SceneObject& third = world.createObject("Third");
    EXPECT_EQ(world.findWithTag("Meta"), nullptr);
    // Tagged in the other order from how they were made.
    third.setTag("Meta");
    second.setTag("Meta");
    EXPECT_EQ(world.findWithTag("Meta"), &second);
    first.setTag("Meta");
    EXPECT_EQ(world.findWithTag("Meta"), &first);

    first.setActive(false);  // takes its child, Second, with it
    EXPECT_EQ(world.findWithTag("Meta"), &third);
    first.setActive(true);
    first.setTag("Other");
    EXPECT_EQ(world.findWithTag("Meta"), &second);
    EXPECT_EQ(world.findWithTag("Other"), &first);

    world.destroy(second);
    EXPECT_EQ(world.findWithTag("Meta"), &third) << "an object being destroyed is not found";
    runFrames(1);
    SceneObject& copy = world.copy(third);
    world.destroy(third);
    runFrames(1);
    EXPECT_EQ(world.findWithTag("Meta"), &copy) << "a copy carries its original's tag";
    world.destroy(copy);
    runFrames(1);
    EXPECT_EQ(world.findWithTag("Meta"), nullptr);
}

}  // namespace
}  // namespace qf::scenetest
