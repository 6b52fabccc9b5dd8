// Actions bound in scene data with an argument: each parameter kind reaches its operation
// (a routine operation starts on its target; an object's path picks the first component that
// has the operation), and bindings that name a missing operation or
// give the wrong argument are refused with the file, the place and the problem.
#include <gtest/gtest.h>

#include <string>

#include "scene_fixture.hpp"

namespace qf::scenetest {
namespace {

// Operations of every parameter kind, noting each call.
class Scorer : public Component {
public:
    // Bindings find operations by the names given here, not by the C++ names. Keep Ping and
    // AddScore first: the refusal message lists operations in this order, and a case below expects
    // "Ping, AddScore".
    static void describe(Fields<Scorer>& f) {
        f.operation("Ping", &Scorer::Ping);
        f.operation("AddScore", &Scorer::AddScore);
        f.operation("SetRatio", &Scorer::SetRatio);
        f.operation("Say", &Scorer::Say);
        f.operation("FadeCoro", &Scorer::FadeCoro);
    }
    void Ping() { calls().push_back("Ping"); }
    void AddScore(int m) { calls().push_back("AddScore " + std::to_string(m)); }
    // std::to_string writes six decimals, so an argument of 2 is noted as "SetRatio 2.000000".
    void SetRatio(float r) { calls().push_back("SetRatio " + std::to_string(r)); }
    void Say(std::string_view s) { calls().push_back("Say " + std::string(s)); }
    // Notes one call before the wait and one after it, so a test can tell a routine that merely
    // started from one that was resumed on a later frame.
    Routine FadeCoro(bool fadeIn) {
        calls().push_back(std::string("FadeCoro ") + (fadeIn ? "in" : "out"));
        co_await nextFrame();
        calls().push_back("FadeCoro done");
    }
};

class Bindings : public SceneTest {
protected:
    // Scorer must be registered before a test loads scene text, since the text names it as a
    // component type.
    void SetUp() override {
        SceneTest::SetUp();
        registerType<Scorer>("Scorer");
    }
    // The text is spliced in unquoted as the value of onPress, so it must be JSON itself. Lamp
    // stands before Scorer on Score, so a bare "/Score" target has to pass over a component
    // without the operation. Pad must stay the second object, because the refusal test expects
    // "objects[1]".
    void loadActions(const std::string& actions) {
        library.loadSceneText(R"({"objects": [
            {"name": "Score", "components": [{"type": "Lamp"}, {"type": "Scorer"}]},
            {"name": "Pad", "components": [{"type": "Linker", "fields": {"onPress": )" +
                                  actions + "}}]}]}",
                              "bound.json");
    }
};

TEST_F(Bindings, EachArgumentKindReachesItsOperation) {
    loadActions(R"([
        {"target": "/Score", "call": "Ping"},
        {"target": "/Score", "call": "AddScore", "arg": -3},
        {"target": "/Score", "call": "SetRatio", "arg": 2},
        {"target": "/Score", "call": "SetRatio", "arg": 0.25},
        {"target": "/Score:Scorer", "call": "Say", "arg": "x3"},
        {"target": "/Score", "call": "FadeCoro", "arg": false}])");
    const Linker& pad = *world.find("/Pad")->component<Linker>();
    // Empties the shared call log, so the next take() returns only what the actions add.
    take();
    invokeActions(pad.onPress);
    // The order matches the list of actions, and false arrives as "out". "FadeCoro done" is absent
    // because the routine is still waiting at its co_await.
    EXPECT_EQ(take(), (std::vector<std::string>{"Ping", "AddScore -3", "SetRatio 2.000000", "SetRatio 0.250000",
                                                "Say x3", "FadeCoro out"}));
    runFrames(2);
    EXPECT_EQ(take(), std::vector<std::string>{"FadeCoro done"}) << "the routine ran on as one of the scorer's";

    // Dumps write the argument where one is given, and only there.
    DataWriter out;
    world.find("/Pad")->component<Linker>()->type().field("onPress")->kind->dump(&pad.onPress, out);
    const std::string dumped = out.text();
    // The action was bound to plain "/Score", yet the dump names the component that was picked,
    // "/Score:Scorer".
    EXPECT_NE(dumped.find(R"({"target":"/Score:Scorer","call":"AddScore","arg":-3})"), std::string::npos) << dumped;
    EXPECT_NE(dumped.find(R"({"target":"/Score:Scorer","call":"Ping"})"), std::string::npos) << dumped;
}

// Unlike loading, which throws, a direct call reports a missing argument, an unwanted one or an
// unknown name by returning false.
TEST_F(Bindings, InvokingByNameChecksTheArgument) {
    SceneObject& o = world.createObject("Direct");
    auto& scorer = world.addComponent<Scorer>(o);
    take();
    EXPECT_TRUE(invokeOperation(scorer, "AddScore", Argument::ofInteger(7)));
    // A whole number is accepted where a float is wanted; the reverse, 2.5 for AddScore, is
    // refused in the cases below.
    EXPECT_TRUE(invokeOperation(scorer, "SetRatio", Argument::ofInteger(1)));
    EXPECT_FALSE(invokeOperation(scorer, "AddScore")) << "an operation with a parameter needs its argument";
    EXPECT_FALSE(invokeOperation(scorer, "Ping", Argument::ofBoolean(true)));
    EXPECT_FALSE(invokeOperation(scorer, "Nope"));
    // Only the two accepted calls are noted, which shows that a refused one never reached its
    // operation.
    EXPECT_EQ(take(), (std::vector<std::string>{"AddScore 7", "SetRatio 1.000000"}));
}

TEST_F(Bindings, BadBindingsAreRefusedWithTheirPlace) {
    const struct {
        const char* actions;
        const char* problem;
    } cases[] = {
        {R"([{"target": "/Score", "call": "Pong"}])", "no component on '/Score' has an operation 'Pong'"},
        {R"([{"target": "/Score:Scorer", "call": "Pong"}])",
         "Scorer has no operation 'Pong' (its operations: Ping, AddScore"},
        {R"([{"target": "/Score", "call": "AddScore"}])",
         "Scorer.AddScore takes a whole number, but is given no argument"},
        {R"([{"target": "/Score", "call": "AddScore", "arg": 2.5}])", "takes a whole number, but is given a number"},
        {R"([{"target": "/Score", "call": "AddScore", "arg": 1e12}])", "out of range for a 32-bit integer"},
        {R"([{"target": "/Score", "call": "Ping", "arg": 1}])",
         "Scorer.Ping takes no argument, but is given a whole number"},
        {R"([{"target": "/Score", "call": "FadeCoro", "arg": "yes"}])", "takes true or false, but is given a text"},
        {R"([{"target": "/Score", "call": "Say", "arg": [1]}])", "an argument is a number, true or false, or a text"},
        {R"([{"target": "/Score", "call": "Ping", "args": 1}])", "unknown action key 'args'"},
        {R"([{"call": "Ping"}])", "an action needs \"target\" and \"call\""},
    };
    // All cases share one world and one file name, so each relies on the refused load before it
    // having left nothing behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.actions);
        try {
            loadActions(c.actions);
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            const std::string m = e.what();
            // Searching backwards from position 0 can match only at the very start, so this tests
            // that the message begins with the place. The last "[0]" is the index of the action in
            // its list.
            EXPECT_EQ(m.rfind("bound.json: objects[1] > 'Pad' > components[0] > Linker > fields.onPress: [0]: ", 0), 0u)
                << m;
            EXPECT_NE(m.find(c.problem), std::string::npos) << m;
        }
        // Score comes before Pad in the file and is itself valid, so this checks that a fault in a
        // later object keeps out the earlier ones too.
        EXPECT_EQ(world.find("/Score"), nullptr) << "nothing of the refused file stays";
    }
}

}  // namespace
}  // namespace qf::scenetest
