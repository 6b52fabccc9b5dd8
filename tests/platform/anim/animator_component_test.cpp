/*
 * Loads small scenes from JSON text, steps them by frames of 1/60 s and checks what an Animator
 * does to the objects around it. Clips reach the small component types defined here through names
 * alone: tracks write fields and events call operations, both registered in describe. The scene
 * tests share a fixture that owns the world and the library and registers the types before
 * anything is loaded. Other tests count heap allocations during play, expect bad scenes to be
 * refused with a message that names the place, or read a definition without a world and dump it
 * again.
 */
#include "platform/anim/animator_component.hpp"

#include "../../alloc/heap_counter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/data/scene_library.hpp"
#include "platform/scene/world.hpp"

namespace qf {

// A fill amount whose kind clamps to [0, 1], as interface images keep theirs.
struct ClampedFill {
    // Starts full, so a panel whose scene text gives no fill amount reads 1.
    float value = 1;
};

// Stands in qf and not in the unnamed namespace below, because a specialization must be declared
// in a namespace that encloses its template. It also has to come before Panel::describe, the first
// use that would otherwise instantiate the general template.
template <>
const FieldKind& basicFieldKind<ClampedFill>() {
    class Kind final : public detail::CopyKind<ClampedFill> {
    public:
        void load(void* f, const DataValue& v, LoadContext& ctx) const override {
            // The float kind does the reading, so a fill is written in data just as a plain number
            // is; this kind adds only the clamp. A 2 is stored as 1, and -0.5 as 0.
            float raw = 0;
            basicFieldKind<float>().load(&raw, v, ctx);
            static_cast<ClampedFill*>(f)->value = std::clamp(raw, 0.0f, 1.0f);
        }
        void dump(const void* f, DataWriter& out) const override {
            out.value(static_cast<const ClampedFill*>(f)->value);
        }
    };
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for whoever holds it.
    static const Kind kind;
    return kind;
}

namespace {

// Stands in for an interface image: a colour and a clamped fill, reached only by field name.
class Panel : public Component {
public:
    Color colour = Color::white();
    ClampedFill fill;
    static void describe(Fields<Panel>& f) {
        // These strings are what data must use. The second differs from its member: scenes and
        // clips say fillAmount, while the tests read fill.
        f.set("colour", &Panel::colour);
        f.set("fillAmount", &Panel::fill);
    }
};

// Counts how often its operation ran.
class SceneLoader : public Component {
public:
    int calls = 0;
    static void describe(Fields<SceneLoader>& f) { f.operation("LoadScene", &SceneLoader::LoadScene); }
    void LoadScene() { ++calls; }
};

// Takes clip events with arguments, keeping only what needs no memory.
class Counter : public Component {
public:
    int score = 0;
    std::size_t said = 0;  // length of every text heard, summed
    int ticks = 0;
    static void describe(Fields<Counter>& f) {
        f.operation("AddScore", &Counter::AddScore);
        f.operation("Say", &Counter::Say);
        f.operation("Tick", &Counter::Tick);
    }
    void AddScore(int m) { score += m; }
    // Adds up the length and does not keep the text, since storing a copy could allocate and upset
    // the test that expects no allocations while events fire.
    void Say(std::string_view s) { said += s.size(); }
    void Tick() { ++ticks; }
};

// Holds bound actions, as a button or a contact binding does.
class ContactLike : public Component {
public:
    Actions actions;
    static void describe(Fields<ContactLike>& f) { f.set("actions", &ContactLike::actions); }
};

// Has the operation, but with another parameter.
class Misfit : public Component {
public:
    // Shares its operation name with Counter but takes a bool, so an event that passes a whole
    // number finds the name and must then be refused for its argument.
    static void describe(Fields<Misfit>& f) { f.operation("AddScore", &Misfit::AddScore); }
    void AddScore(bool) {}
};

// Lets a definition be read with no scene behind it: requests for objects and components are
// dropped without running their callbacks, and templates and assets come back null. It suits only
// data that needs none of them.
class NoReferences final : public LoadContext {
public:
    void resolveObjectLater(std::string_view, std::function<void(SceneObject*)>) override {}
    void resolveComponentLater(std::string_view, bool (*)(Component*), std::string_view,
                               std::function<void(Component*)>) override {}
    SceneObject* loadTemplate(std::string_view) override { return nullptr; }
    Asset* loadAsset(std::string_view, bool (*)(Asset*), std::string_view) override { return nullptr; }
    int layerByName(std::string_view) override { return 0; }
};

// The DataValue is built on the address of j, so j has to live until load returns. Content that
// the definition refuses surfaces as a DataError, which ProblemsNameThePlace catches; text that is
// not JSON at all fails earlier, in parse, with the JSON library's own exception.
AnimatorDef readDef(const std::string& text) {
    const nlohmann::json j = nlohmann::json::parse(text);
    AnimatorDef def;
    NoReferences none;
    fieldKindOf<AnimatorDef>().load(&def, DataValue(&j), none);
    return def;
}

std::string dumpDef(const AnimatorDef& def) {
    DataWriter out;
    fieldKindOf<AnimatorDef>().dump(&def, out);
    return out.text();
}

// The frame counts in the tests rest on this step: 60 frames are one second of game time, and 30
// are half a second.
constexpr float kFrame = 1.0f / 60.0f;

class AnimatorScene : public ::testing::Test {
protected:
    AnimatorScene()
        : library(world, ProjectSettings{}, std::filesystem::path(QF_SOURCE_DIR) / "tests/platform/anim/data") {}
    // Scenes name component types by these strings, so registration has to come before the first
    // load.
    void SetUp() override {
        registerAnimationTypes();
        registerType<Panel>("Panel");
        registerType<SceneLoader>("SceneLoader");
        registerType<Counter>("Counter");
        registerType<Misfit>("Misfit");
        registerType<ContactLike>("ContactLike");
    }
    void load(const std::string& objects) {
        // Callers pass just the array of objects and this wraps it into a whole scene. The name
        // test.json opens the error text that EventsThatNoComponentTakesAreRefused looks for, so
        // change both together.
        library.loadSceneText(R"({"name": "t", "objects": )" + objects + "}", "test.json");
    }
    void runFrames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame(kFrame);
    }
    // Declared before library, which is constructed from it. Members are built in this order and
    // destroyed in reverse, so the world is there for the library's whole life.
    World world;
    SceneLibrary library;
};

TEST_F(AnimatorScene, TriggerPlaysTheClipAndItsEndEventRunsOnce) {
    load(R"([{"name": "Changer", "components": [
                 {"type": "Animator", "fields": {"controller": "animators/change.json"}},
                 {"type": "SceneLoader"}],
              "children": [{"name": "Curtain", "components": [{"type": "Panel"}]}]}])");
    SceneObject& changer = *world.find("/Changer");
    auto& animator = *changer.component<Animator>();
    auto& loader = *changer.component<SceneLoader>();
    auto& panel = *world.find("/Changer/Curtain")->component<Panel>();

    // Without the trigger the animator has to stay in its first state, which shows that the later
    // change comes from the trigger and not from time passing.
    runFrames(10);
    EXPECT_EQ(animator.currentState(), 0);
    EXPECT_TRUE(loader.calls == 0);

    animator.setTrigger(Animator::hashOf("Change"));
    // The frame that takes the transition already advances the new clip: 30 frames give an alpha
    // of 0.5. On a straight rise, a start one frame late would give 29/60, about 0.483, far
    // outside the tolerance.
    runFrames(30);
    EXPECT_EQ(animator.currentState(), 1);
    EXPECT_NEAR(panel.colour.a, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(panel.colour.r, 1.0f);  // alpha alone changes
    EXPECT_NEAR(panel.fill.value, 1.0f, 1e-4f) << "fill 1.0 of 2 is at the clamp already";

    // Brings the clip to 59 of its 60 frames, so the single frame after it is the one that must
    // run the event.
    runFrames(29);
    EXPECT_TRUE(loader.calls == 0) << "the event lies at the clip's end";
    runFrames(1);
    EXPECT_EQ(loader.calls, 1) << "a one-second clip ends on the 60th frame of 1/60 s";
    EXPECT_FLOAT_EQ(panel.colour.a, 1.0f);

    // Two more clip lengths, enough for a looping clip to run its end event twice again.
    runFrames(120);
    EXPECT_EQ(loader.calls, 1) << "a clip that does not loop holds its end";
}

TEST_F(AnimatorScene, HiddenAndShownAgainItStartsOverAndPlaysItsEventsAgain) {
    load(R"([{"name": "Changer", "components": [
                 {"type": "Animator", "fields": {"controller": "animators/change.json"}},
                 {"type": "SceneLoader"}],
              "children": [{"name": "Curtain", "components": [{"type": "Panel"}]}]}])");
    SceneObject& changer = *world.find("/Changer");
    auto& animator = *changer.component<Animator>();
    auto& loader = *changer.component<SceneLoader>();
    animator.setTrigger(Animator::hashOf("Change"));
    // One frame more than the clip's 60, so the end event has run by now.
    runFrames(61);
    ASSERT_EQ(loader.calls, 1);

    // No frame runs between hiding and showing, and the state is checked before the next one, so
    // the switch itself must do the reset.
    changer.setActive(false);
    changer.setActive(true);
    EXPECT_EQ(animator.currentState(), 0) << "back to the initial state";
    // Long enough for the whole clip: a trigger that outlived the reset would start it again and
    // raise the count to 2.
    runFrames(61);
    EXPECT_EQ(loader.calls, 1) << "the trigger was dropped with the rest of the parameters";
    animator.setTrigger(Animator::hashOf("Change"));
    runFrames(61);
    EXPECT_EQ(loader.calls, 2);
}

TEST_F(AnimatorScene, TracksMoveAndSwitchChildrenByPath) {
    // The arm starts at 9, 9, 9 so that any write by the resting clip would show. Speed 2 comes
    // from the scene's fields, not from the controller.
    load(R"([{"name": "Dancer", "components": [
                 {"type": "Animator", "fields": {"controller": "animators/dance.json", "speed": 2}}],
              "children": [{"name": "Body", "children": [{"name": "Arm", "position": [9, 9, 9]}]}]}])");
    auto& animator = *world.find("/Dancer")->component<Animator>();
    SceneObject& arm = *world.find("/Dancer/Body/Arm");
    const uint32_t dance = Animator::hashOf("Dance");

    runFrames(3);
    EXPECT_EQ(arm.localPosition(), Vec3(9, 9, 9)) << "the resting clip does not touch the arm";

    animator.setBool(dance, true);
    EXPECT_TRUE(animator.getBool(dance));
    // Speed 2: 30 frames are half a second of game time and one second of clip.
    runFrames(30);
    EXPECT_EQ(animator.currentState(), 1);
    EXPECT_NEAR(arm.localPosition().x, 4.0f, 1e-3f);
    EXPECT_TRUE(arm.activeSelf());
    runFrames(16);  // 1.53 s into the clip: past the step to inactive
    EXPECT_FALSE(arm.activeSelf());

    // Back to rest only once a whole clip has played, though the bool is off well before.
    animator.setBool(dance, false);
    // 30 + 16 + 14 frames at speed 2 make 2.0 s of clip, and the state still holds; the change
    // comes on the frame after that.
    runFrames(14);
    EXPECT_EQ(animator.currentState(), 1);
    runFrames(1);
    EXPECT_EQ(animator.currentState(), 0);

    // Unknown parameters are ignored, as the definition may not declare what a scene names.
    animator.setTrigger(Animator::hashOf("Nothing"));
    EXPECT_FALSE(animator.getBool(Animator::hashOf("Nothing")));
}

TEST_F(AnimatorScene, PlayingDoesNotAllocateOnceWarm) {
    load(R"([{"name": "Changer", "components": [
                 {"type": "Animator", "fields": {"controller": "animators/change.json"}}, {"type": "SceneLoader"}],
              "children": [{"name": "Curtain", "components": [{"type": "Panel"}]}]},
             {"name": "Dancer", "components": [{"type": "Animator", "fields": {"controller": "animators/dance.json"}}],
              "children": [{"name": "Body", "children": [{"name": "Arm"}]}]}])");
    auto& changer = *world.find("/Changer")->component<Animator>();
    auto& dancer = *world.find("/Dancer")->component<Animator>();
    changer.setTrigger(Animator::hashOf("Change"));
    dancer.setBool(Animator::hashOf("Dance"), true);
    // Both transitions happen in these warm-up frames, so whatever is set up on entering a state
    // falls before the count.
    runFrames(2);
    const heap::Count count;
    for (int i = 0; i < 120; ++i) {  // through the end event, and the arm's switch off and on
        // Calling the animators directly leaves the rest of the world's frame out of the count, so
        // an allocation found here comes from playing.
        changer.everyFrame();
        dancer.everyFrame();
    }
    EXPECT_EQ(count.made(), 0);
}

TEST_F(AnimatorScene, EventsHandTheirArgumentsOverAndBindingsFireWithoutAllocating) {
    load(R"([{"name": "Scorer", "components": [
                 {"type": "Animator", "fields": {"controller": "animators/score.json"}}, {"type": "Counter"}]},
             {"name": "Pad", "components": [{"type": "ContactLike", "fields": {"actions": [
                 {"target": "/Scorer", "call": "Say", "arg": "a text longer than any inline string buffer"},
                 {"target": "/Scorer", "call": "AddScore", "arg": 100}]}}]}])");
    auto& counter = *world.find("/Scorer")->component<Counter>();
    const Actions& bound = world.find("/Pad")->component<ContactLike>()->actions;
    // Warms the animator up before counting. It also puts the total at 121 frames, just past two
    // loops and well short of the third loop's AddScore event at 0.25 s.
    runFrames(1);
    const heap::Count count;
    runFrames(120);  // two loops of the clip
    // Runs inside the counted stretch, so handing over the long text must not allocate either,
    // although it is too long for a string's inline buffer.
    invokeActions(bound);
    EXPECT_EQ(count.made(), 0);
    // Each loop adds 5 and the bound action adds 100, so the score is 110. The texts add up the
    // same way: 2 characters per loop and 43 from the pad make 47.
    EXPECT_EQ(counter.score, 2 * 5 + 100);
    EXPECT_EQ(counter.said, 2 * 2 + std::string_view("a text longer than any inline string buffer").size());
    EXPECT_EQ(counter.ticks, 2);
}

TEST_F(AnimatorScene, EventsThatNoComponentTakesAreRefused) {
    // The first row has no component with the operation. The second has one that takes another
    // type, so the two refusals need different messages.
    const struct {
        const char* components;
        const char* problem;
    } cases[] = {
        {R"({"type": "SceneLoader"})", "no component of this object has an operation 'AddScore'"},
        {R"({"type": "Misfit"})", "Misfit.AddScore takes true or false, but is given a whole number"},
    };
    for (const auto& c : cases) {
        try {
            load(std::string(R"([{"name": "A", "components": [
                     {"type": "Animator", "fields": {"controller": "animators/score.json"}}, )") +
                 c.components + "]}]");
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << "loaded with " << c.components;
        } catch (const DataError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("test.json: /A:Animator: controller animators/score.json, state 'Run', event at 0.25 s: "),
                      std::string::npos)
                << m;
            EXPECT_NE(m.find(c.problem), std::string::npos) << m;
        }
        // A refused scene must leave nothing behind; here that also keeps the next row, which uses
        // the same object name, from meeting a leftover.
        EXPECT_EQ(world.find("/A"), nullptr);
    }
}

TEST_F(AnimatorScene, CopiesRunTheirOwnState) {
    // The curtain starts with alpha 0 while the clip ends at 1, so the final alpha tells which of
    // the two curtains was animated.
    load(R"([{"name": "Changer", "components": [
                 {"type": "Animator", "fields": {"controller": "animators/change.json"}}, {"type": "SceneLoader"}],
              "children": [{"name": "Curtain", "components": [
                  {"type": "Panel", "fields": {"colour": [1, 1, 1, 0]}}]}]}])");
    SceneObject& original = *world.find("/Changer");
    SceneObject& copy = world.copy(original);
    copy.setName("Copy");
    // Set after copying, so the copy cannot have inherited a pending trigger.
    original.component<Animator>()->setTrigger(Animator::hashOf("Change"));
    runFrames(61);
    EXPECT_EQ(original.component<SceneLoader>()->calls, 1);
    EXPECT_EQ(copy.component<SceneLoader>()->calls, 0);
    EXPECT_EQ(copy.component<Animator>()->currentState(), 0);
    EXPECT_FLOAT_EQ(original.findChild("Curtain")->component<Panel>()->colour.a, 1.0f);
    EXPECT_FLOAT_EQ(copy.findChild("Curtain")->component<Panel>()->colour.a, 0.0f)
        << "the copy's tracks animate the copy's own curtain";
}

TEST_F(AnimatorScene, WithoutControllerItDoesNothing) {
    load(R"([{"name": "Plain", "components": [{"type": "Animator"}]}])");
    auto& animator = *world.find("/Plain")->component<Animator>();
    // Setting a trigger must be harmless with no controller to declare it, and the state then
    // reads -1, which is no state's index.
    animator.setTrigger(Animator::hashOf("Change"));
    runFrames(2);
    EXPECT_EQ(animator.currentState(), -1);
}

TEST_F(AnimatorScene, BadDefinitionNamesTheAssetFile) {
    try {
        load(
            R"([{"name": "A", "components": [{"type": "Animator", "fields": {"controller": "animators/unsorted.json"}}]}])");
        FAIL() << "expected a DataError";
    } catch (const DataError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("animators/unsorted.json"), std::string::npos) << m;
        EXPECT_NE(m.find("not sorted"), std::string::npos) << m;
    }
    // The asset fails while the scene is loading, and the object that asked for it must not remain
    // in the world.
    EXPECT_EQ(world.find("/A"), nullptr);
}

TEST(AnimatorDefinition, ReadsNamesIntoIndicesAndDumpsWhatItReads) {
    // The text leans on short forms and defaults: On has no kind and becomes a bool, and a key may
    // be an array with its time first or an object. State A names B before B is defined, so
    // targets cannot be resolved while the states are still being read in order.
    const AnimatorDef def = readDef(R"({
        "params": [{"name": "Change", "kind": "trigger"}, {"name": "On", "default": true}],
        "states": [
            {"name": "A", "transitions": [{"to": "B", "when": [{"param": "On", "is": false}], "exitTime": 0.5}]},
            {"name": "B", "loop": true, "clip": {
                "tracks": [{"property": "colour", "keys": [[0, 1, 0, 0], {"time": 2, "value": [0, 0, 1, 0.5], "step": true}]}],
                "events": [{"time": 0.5, "call": "Hit"}]}}],
        "anyState": [{"to": "A", "when": [{"param": "Change"}]}],
        "initial": "B"})");
    ASSERT_EQ(def.states.size(), 2u);
    EXPECT_EQ(def.initialState, 1);
    EXPECT_TRUE(def.params[1].defaultValue);
    EXPECT_EQ(def.params[1].kind, ParamKind::Bool);
    const TransitionDef& t = def.states[0].transitions.at(0);
    EXPECT_EQ(t.target, 1);
    EXPECT_TRUE(t.hasExitTime);
    EXPECT_EQ(t.conditions.at(0).kind, ConditionKind::IsFalse);
    EXPECT_EQ(def.anyStateTransitions.at(0).conditions.at(0).kind, ConditionKind::Trigger);
    const ClipDef& clip = def.states[1].clip;
    EXPECT_FLOAT_EQ(clip.length, 2.0f) << "the length defaults to the last key";
    EXPECT_FLOAT_EQ(clip.tracks[0].keys[0].value.w, 1.0f) << "three colour values are opaque";
    EXPECT_TRUE(clip.tracks[0].keys[1].step);
    EXPECT_EQ(clip.events.at(0).operation, "Hit");

    // The dump is compared with a dump of itself read back, not with the text above, because short
    // forms and defaults may be written out differently. Anything that reading or dumping loses on
    // the second pass shows as a difference.
    const std::string dumped = dumpDef(def);
    EXPECT_EQ(dumpDef(readDef(dumped)), dumped);
}

TEST(AnimatorDefinition, ProblemsNameThePlace) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // Each expected text is only a part of the message, mostly the place followed by the problem.
    // In the position row, [0, 1, 2] is time 0 and two values, hence "needs 3 values, got 2"; in
    // the event row, time 2 lies beyond a length of 1.
    const Case cases[] = {
        // Structure.
        {R"({"params": []})", "needs \"states\""},
        {R"({"states": [{"name": "S", "lop": true}]})", "states[0] 'S': unknown key 'lop' in a state"},
        {R"({"states": [{"name": "S"}, {"name": "S"}]})", "two states are named 'S'"},
        {R"({"states": [{"name": "S"}], "initial": "T"})", "initial: no state named 'T'"},
        // Tracks and keys.
        {R"({"states": [{"name": "S", "clip": {"tracks": [{"property": "size", "keys": []}]}}]})",
         "states[0] 'S' > clip > tracks[0]: unknown property 'size'"},
        {R"({"states": [{"name": "S", "clip": {"tracks": [{"property": "position", "keys": [[0, 1, 2]]}]}}]})",
         "tracks[0] > keys[0]: a position key needs 3 values, got 2"},
        {R"({"states": [{"name": "S", "clip": {"tracks": [{"property": "alpha", "keys": [[0, "x"]]}]}}]})",
         "keys[0]: expected a number"},
        {R"({"states": [{"name": "S", "clip": {"length": 1, "events": [{"time": 2, "call": "F"}]}}]})",
         "state 'S': event 'F' lies outside the clip"},
        // Transitions and conditions.
        {R"({"states": [{"name": "S", "transitions": [{"to": "T"}]}]})", "transitions[0] > to: no state named 'T'"},
        {R"({"states": [{"name": "S", "transitions": [{"to": "S", "when": [{"param": "P"}]}]}]})",
         "when[0]: no parameter named 'P'"},
        {R"({"params": [{"name": "T", "kind": "trigger"}], "states": [{"name": "S", "transitions": [{"to": "S", "when": [{"param": "T", "is": true}]}]}]})",
         "when[0] > is: 'T' is a trigger"},
        {R"({"params": [{"name": "P", "kind": "number"}], "states": [{"name": "S"}]})",
         "params[0]: parameter kind 'number'"},
    };
    for (const Case& c : cases) {
        try {
            readDef(c.json);
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const DataError& e) {
            // Searches for a substring, so the wording around the expected part may change without
            // breaking the row.
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
                << c.json << "\n  gave: " << e.what() << "\n  wanted: " << c.expected;
        }
    }
}

}  // namespace
}  // namespace qf
