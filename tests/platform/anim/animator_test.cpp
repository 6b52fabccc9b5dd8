/*
 * Drives AnimatorState, sampleTrack and validateAnimator with small definitions built in code.
 * AnimatorState tests build an AnimatorDef, set parameters by hash and call update with a time
 * step; the animator picks a transition, advances the clip and reports track values and events to
 * a Recorder, whose lists the tests then compare. Order matters throughout: a parameter set
 * between two updates is seen by the later one, and transitions are decided before time moves. The
 * AnimatorDef stays alive beside its AnimatorState in each test.
 */
#include "platform/anim/animator.hpp"

#include "../../alloc/heap_counter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf {
namespace {

// Checking the hash in static_assert also requires parameterHash to work at compile time.
static_assert(parameterHash("") == 2166136261u);
static_assert(parameterHash("a") == 0xe40c292cu);  // published FNV-1a test vector

// Records every call so tests can check order and counts.
struct Recorder : AnimatorSink {
    // Operation names in call order, so comparing the whole list checks order and count together.
    std::vector<std::string> events;
    std::vector<Vec4> applied;  // last value per track index
    void apply(int trackIndex, const Vec4& value) override {
        // Grows only when a track index is first seen. Later calls just overwrite, which the
        // allocation test depends on.
        if (applied.size() <= size_t(trackIndex)) applied.resize(size_t(trackIndex) + 1);
        applied[size_t(trackIndex)] = value;
    }
    void event(const ClipEvent& e) override { events.emplace_back(e.operation); }
    int count(const std::string& op) const { return int(std::count(events.begin(), events.end(), op)); }
};

const uint32_t kChange = parameterHash("Change");
const uint32_t kDance = parameterHash("Dance");

// Two keys: from at time 0 and to at length. A length of 0 puts both keys at time 0, which
// validation accepts, so equal key times count as sorted.
Track alphaTrack(float from, float to, float length) { return {"", "alpha", {{0.0f, {from}}, {length, {to}}}}; }

// Idle, then on the trigger "Change" a one-second fade that calls LoadScene when it ends.
AnimatorDef sceneChange() {
    AnimatorDef d;
    d.params = {{"Change", ParamKind::Trigger, false}};
    // Idle has a clip of length zero and loops, so update must cope with a loop that has no
    // duration.
    d.states.push_back({"Idle", {0.0f, {alphaTrack(0, 0, 0)}, {}}, true, {{1, {{kChange, ConditionKind::Trigger}}}}});
    // The event sits exactly at the clip's length, the boundary the end-event tests probe. With no
    // transitions out, Close stays current once entered.
    d.states.push_back({"Close", {1.0f, {alphaTrack(0, 1, 1)}, {{1.0f, "LoadScene"}}}, false, {}});
    return d;
}

TEST(ParameterHash, ChangeIsStable) {
    EXPECT_EQ(parameterHash("Change"), 2715693021u);
    EXPECT_NE(parameterHash("Change"), parameterHash("change"));
}

TEST(AnimatorState, TriggerPlaysClipAndCallsEndOperationOnce) {
    AnimatorDef def = sceneChange();
    ASSERT_EQ(validateAnimator(def), "");
    AnimatorState anim(def);
    Recorder rec;

    anim.update(0.5f, rec);
    EXPECT_EQ(anim.currentState(), 0);

    anim.setTrigger(kChange);
    // The transition is taken before time advances and the whole step goes to the new state: 0.25
    // s into a fade from 0 to 1 gives alpha 0.25.
    anim.update(0.25f, rec);
    EXPECT_EQ(anim.currentState(), 1);
    EXPECT_FALSE(anim.getBool(kChange)) << "taking the transition consumes the trigger";
    EXPECT_NEAR(rec.applied[0].x, 0.25f, 1e-5f);

    // Now at 0.75 s, still short of the event at 1.0.
    anim.update(0.5f, rec);
    EXPECT_TRUE(rec.events.empty());
    anim.update(0.5f, rec);  // passes the end: 1.25 s into a 1 s clip
    EXPECT_EQ(rec.events, std::vector<std::string>{"LoadScene"});
    EXPECT_FLOAT_EQ(rec.applied[0].x, 1.0f);

    // Holding the last pose does not call the operation again.
    for (int i = 0; i < 5; ++i) anim.update(0.5f, rec);
    EXPECT_EQ(rec.count("LoadScene"), 1);
    // A clip that does not loop stops its time at the clip length, so the overshoot to 1.25 is not
    // kept.
    EXPECT_FLOAT_EQ(anim.stateTime(), 1.0f);

    // A trigger no transition of the current state uses stays set.
    anim.setTrigger(kChange);
    anim.update(0.1f, rec);
    EXPECT_TRUE(anim.getBool(kChange));
    anim.resetTrigger(kChange);
    EXPECT_FALSE(anim.getBool(kChange));
}

TEST(AnimatorState, EndEventFiresWhenAFrameLandsExactlyOnTheEnd) {
    AnimatorDef def = sceneChange();
    AnimatorState anim(def);
    Recorder rec;
    anim.setTrigger(kChange);
    // This step enters Close and reaches 0.5, the next lands on exactly 1.0 and the third holds
    // there. One call in total means the end is neither skipped nor counted again from the held
    // pose.
    anim.update(0.5f, rec);
    anim.update(0.5f, rec);
    anim.update(0.5f, rec);
    EXPECT_EQ(rec.count("LoadScene"), 1);
}

TEST(AnimatorState, BoolConditionsSwitchBackAndForth) {
    AnimatorDef d;
    d.params = {{"Dance", ParamKind::Bool, false}};
    d.states.push_back({"Stand", {1.0f, {}, {{0.0f, "stand"}}}, true, {{1, {{kDance, ConditionKind::IsTrue}}}}});
    d.states.push_back({"Dance", {1.0f, {}, {{0.0f, "dance"}}}, true, {{0, {{kDance, ConditionKind::IsFalse}}}}});
    ASSERT_EQ(validateAnimator(d), "");
    AnimatorState anim(d);
    Recorder rec;

    // The initial state counts as entered on the first update, which is where the first "stand"
    // comes from.
    anim.update(0.1f, rec);
    EXPECT_EQ(anim.currentState(), 0);
    anim.setBool(kDance, true);
    // Two updates are needed: had the first one cleared the bool, the IsFalse transition would
    // lead back to Stand on the second.
    anim.update(0.1f, rec);
    anim.update(0.1f, rec);
    EXPECT_EQ(anim.currentState(), 1) << "a bool is not consumed: it keeps the state";
    EXPECT_TRUE(anim.getBool(kDance));
    anim.setBool(kDance, false);
    anim.update(0.1f, rec);
    EXPECT_EQ(anim.currentState(), 0);
    // Entering a state fires its events at time 0.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"stand", "dance", "stand"}));

    anim.setBool(kDance, true);
    // No update runs after setBool, so the state is still Stand; what reset must undo here is the
    // parameter, back to its declared false.
    anim.reset();
    EXPECT_FALSE(anim.getBool(kDance));
    EXPECT_EQ(anim.currentState(), 0);
}

TEST(AnimatorState, ExitTimeAndAnyStateTransitions) {
    const uint32_t kSwitch = parameterHash("Switch");
    AnimatorDef d;
    d.params = {{"Switch", ParamKind::Trigger, false}};
    // Without conditions, the exit time alone decides when this transition is taken.
    TransitionDef afterClip{1, {}, true, 1.0f};
    d.states.push_back({"Intro", {1.0f, {}, {}}, false, {afterClip}});
    d.states.push_back({"Loop", {0.5f, {}, {}}, true, {}});
    d.states.push_back({"Switched", {0.5f, {}, {}}, false, {}});
    d.anyStateTransitions = {{2, {{kSwitch, ConditionKind::Trigger}}}};
    ASSERT_EQ(validateAnimator(d), "");
    AnimatorState anim(d);
    Recorder rec;

    // The steps reach 0.6 and then the clip's end at 1.0. The second update looked for a
    // transition while the time was still 0.6, so only the third one leaves Intro.
    anim.update(0.6f, rec);
    anim.update(0.6f, rec);
    EXPECT_EQ(anim.currentState(), 0) << "exit time is checked before advancing";
    anim.update(0.1f, rec);
    EXPECT_EQ(anim.currentState(), 1);

    anim.setTrigger(kSwitch);
    anim.update(0.1f, rec);
    EXPECT_EQ(anim.currentState(), 2);
    // Any-state transitions never lead back into the current state: the trigger waits.
    anim.setTrigger(kSwitch);
    anim.update(0.1f, rec);
    EXPECT_EQ(anim.currentState(), 2);
    // Two steps of 0.1 add up to 0.2. Entering Switched again would have restarted the time and
    // left 0.1.
    EXPECT_NEAR(anim.stateTime(), 0.2f, 1e-5f);
    EXPECT_TRUE(anim.getBool(kSwitch));
}

TEST(AnimatorState, LoopingClipFiresEventsEveryLoop) {
    AnimatorDef d;
    d.states.push_back({"Spin", {1.0f, {}, {{0.0f, "start"}, {0.5f, "mid"}}}, true, {}});

    // Small steps: entry at 0, wraps at 1 and 2.
    AnimatorState stepped(d);
    Recorder a;
    for (int i = 0; i < 8; ++i) stepped.update(0.25f, a);
    EXPECT_EQ(a.events, (std::vector<std::string>{"start", "mid", "start", "mid", "start"}));
    // stateTime wraps with the loop, while stateElapsed keeps counting: after eight steps of 0.25
    // they read 0 and 2.
    EXPECT_NEAR(stepped.stateTime(), 0.0f, 1e-5f);
    EXPECT_NEAR(stepped.stateElapsed(), 2.0f, 1e-5f);

    // One long frame covering 2.5 loops reports the same crossings, in order.
    AnimatorState jumped(d);
    Recorder b;
    // The frame ends exactly on the "mid" at 2.5, and that event is included, so the third loop
    // reports both of its events.
    jumped.update(2.5f, b);
    EXPECT_EQ(b.events, (std::vector<std::string>{"start", "mid", "start", "mid", "start", "mid"}));
    EXPECT_NEAR(jumped.stateTime(), 0.5f, 1e-5f);
}

TEST(AnimatorState, UnknownParametersAndEmptyDefinitionsAreHarmless) {
    AnimatorDef def = sceneChange();
    AnimatorState anim(def);
    Recorder rec;
    const uint32_t unknown = parameterHash("NotThere");
    anim.setBool(unknown, true);
    anim.setTrigger(unknown);
    anim.resetTrigger(unknown);
    // Setting an undeclared parameter does not create it, so reading it still gives false.
    EXPECT_FALSE(anim.getBool(unknown));
    anim.update(0.1f, rec);
    EXPECT_EQ(anim.currentState(), 0);

    AnimatorDef empty;
    AnimatorState none(empty);
    none.update(0.1f, rec);
    // With no states to be in, the current state is -1, and update must not index the empty list.
    EXPECT_EQ(none.currentState(), -1);
}

TEST(AnimatorState, UpdateDoesNotAllocate) {
    AnimatorDef def = sceneChange();
    // Looping Close makes LoadScene fire again and again, so the measured updates cover event
    // delivery as well as sampling.
    def.states[1].loop = true;
    AnimatorState anim(def);
    Recorder rec;
    anim.setTrigger(kChange);
    anim.update(0.1f, rec);  // warm up: the recorder sizes its buffers
    // Room for all events, so the recorder's own growth is not counted: 50 steps of 0.3 s are 15
    // s, about 15 calls. The name is short enough for std::string to hold without the heap in the
    // common standard libraries.
    rec.events.reserve(64);
    const heap::Count count;
    for (int i = 0; i < 50; ++i) anim.update(0.3f, rec);
    EXPECT_EQ(count.made(), 0);
    EXPECT_GT(rec.count("LoadScene"), 10);
}

TEST(SampleTrack, InterpolatesStepsAndClamps) {
    // The step flag belongs to the key that starts a segment. Set on the key at 2.0, it holds 2,
    // 20 up to 3.0; blending would give 3.8, 38 at 2.9.
    Track t{"", "position", {{1.0f, {0, 10, 0, 0}}, {2.0f, {2, 20, 0, 0}, true}, {3.0f, {4, 40, 0, 0}}}};
    struct Case {
        float time;
        float x, y;
    };
    const Case cases[] = {
        {0.0f, 0, 10},  // before the first key: first value
        {1.5f, 1, 15},  // linear between keys
        {2.0f, 2, 20},  // exactly on a key
        {2.9f, 2, 20},  // a step key holds until the next
        {3.0f, 4, 40},  // last key
        {9.0f, 4, 40},  // after the end: last value
    };
    for (const Case& c : cases) {
        Vec4 v = sampleTrack(t, c.time);
        EXPECT_NEAR(v.x, c.x, 1e-5f) << c.time;
        EXPECT_NEAR(v.y, c.y, 1e-5f) << c.time;
    }
    // A track without keys has nothing to clamp to and yields a default Vec4.
    EXPECT_EQ(sampleTrack(Track{}, 1.0f), Vec4{});
}

TEST(ValidateAnimator, NamesTheProblem) {
    struct Case {
        const char* mentions;
        void (*breakIt)(AnimatorDef&);
    };
    // Each entry breaks one rule of sceneChange. The key moved to 5 s comes after its neighbour at
    // 1 s, and the event moved to 2 s is past the one-second clip.
    const Case cases[] = {
        {"no states", [](AnimatorDef& d) { d.states.clear(); }},
        {"initial state 5", [](AnimatorDef& d) { d.initialState = 5; }},
        {"state 'Idle' transition 0: target state 7", [](AnimatorDef& d) { d.states[0].transitions[0].target = 7; }},
        {"any-state transition 0: target state -1", [](AnimatorDef& d) { d.anyStateTransitions = {{-1}}; }},
        {"not declared", [](AnimatorDef& d) { d.params.clear(); }},
        {"same hash",
         [](AnimatorDef& d) {
             d.params.push_back({"Change", ParamKind::Bool, false});
         }},
        {"state 'Close': keys of track '.alpha' are not sorted",
         [](AnimatorDef& d) { d.states[1].clip.tracks[0].keys[0].time = 5; }},
        {"event 'LoadScene' lies outside", [](AnimatorDef& d) { d.states[1].clip.events[0].time = 2; }},
        {"exit time",
         [](AnimatorDef& d) {
             d.states[1].transitions = {{0, {}, true, -1.0f}};
         }},
    };
    for (const Case& c : cases) {
        // A fresh definition for each case keeps one breakage from hiding behind another.
        AnimatorDef d = sceneChange();
        c.breakIt(d);
        std::string err = validateAnimator(d);
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.mentions << " -> '" << err << "'";
    }
}

}  // namespace
}  // namespace qf
