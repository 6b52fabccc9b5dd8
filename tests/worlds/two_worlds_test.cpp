// Two games in one process share nothing: each played a frame at a time in turn with the other
// dumps exactly what it dumps when it runs alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_types.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/app/game_session.hpp"
#include "platform/input/input_timeline.hpp"

namespace qf {
namespace {

struct Play {
    const char* scene;
    const char* flight;  // under tests/
    int frames;
};

SessionOptions optionsFor(const Play& play) {
    registerEngineTypes();
    registerGameTypes();
    SessionOptions so;
    so.dataDir = QF_SOURCE_DIR;
    so.scene = play.scene;
    TimelineResult flight = InputTimeline::loadFile(std::string(QF_SOURCE_DIR "/tests/") + play.flight);
    if (!flight.ok()) ADD_FAILURE() << flight.error;
    so.timeline = std::move(flight.timeline);
    return so;
}

std::string alone(const Play& play) {
    GameSession session(optionsFor(play));
    session.runFrames(play.frames);
    return session.dump();
}

TEST(TwoWorlds, EachPlaysAsItWouldAlone) {
    // A hoop flight, a runner's course and the fountain: physics, interface, random draws,
    // one-per-scene instances and level events in every one of them.
    const std::vector<std::pair<Play, Play>> pairs = {
        {{"hoops", "hoops/data/win.txt", 900}, {"runner", "characters/data/runner_win.txt", 700}},
        {{"water", "feedback/data/fountain_win.txt", 330}, {"flow_a", "flow/data/start_and_settings.txt", 600}},
    };
    for (const auto& [a, b] : pairs) {
        const std::string soloA = alone(a), soloB = alone(b);
        GameSession first(optionsFor(a));
        GameSession second(optionsFor(b));
        for (int frame = 0; frame < std::max(a.frames, b.frames); ++frame) {
            if (frame < a.frames) first.runFrame();
            if (frame < b.frames) second.runFrame();
        }
        EXPECT_TRUE(first.dump() == soloA) << a.scene << " beside " << b.scene << " plays differently";
        EXPECT_TRUE(second.dump() == soloB) << b.scene << " beside " << a.scene << " plays differently";
    }
}

}  // namespace
}  // namespace qf
