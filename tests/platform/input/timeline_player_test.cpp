/*
 * Plays parsed timelines into an InputState and records live input back into a timeline.
 * TimelinePlayer feeds the events of one frame between beginFrame and endFeed, turning element
 * paths into positions through a resolver function. TimelineRecorder stands in front of an
 * InputState, forwards each call to it and writes the call down under the frame set last. The
 * final test joins the two by replaying a recording into a second state.
 */
#include "platform/input/timeline_player.hpp"
#include "platform/input/input_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf {
namespace {

TimelineResult parseOrFail(std::string_view text) {
    TimelineResult result = InputTimeline::parse(text, "play.txt");
    // EXPECT is used because ASSERT can only return from a void function; on bad text the caller
    // still gets the failed result.
    EXPECT_TRUE(result) << result.error;
    return result;
}

TEST(TimelinePlayer, FeedsFramesAndResolvesPaths) {
    TimelineResult parsed = parseOrFail(
        "1 touch-down @/Canvas/Start\n"
        "2 touch-move 130 70\n"
        "3 touch-move @/Canvas/Start\n"
        "3 key-down space\n"
        "4 touch-up\n");
    // Collects each path the player asks for, to be compared at the end.
    std::vector<std::string> asked;
    TimelinePlayer player(parsed.timeline, [&](std::string_view path) -> std::optional<Vec2> {
        asked.emplace_back(path);
        return Vec2{100, 50};
    });

    InputState input;
    auto run = [&](int frameNumber) {
        input.beginFrame();
        std::optional<std::string> error = player.feedFrame(frameNumber, input);
        input.endFeed(1.f / 60.f);
        EXPECT_FALSE(error) << *error;
    };
    run(0);
    EXPECT_FALSE(input.pointerHeld());
    run(1);
    EXPECT_TRUE(input.pointerPressed());
    EXPECT_FLOAT_EQ(input.touchPosition().x, 100);
    EXPECT_FLOAT_EQ(input.touchPosition().y, 50);
    run(2);
    // The touch moved from the resolved (100,50) to (130,70). Frame 3 goes back to the element,
    // hence -30.
    EXPECT_FLOAT_EQ(input.touchDelta().x, 30);
    EXPECT_FLOAT_EQ(input.touchDelta().y, 20);
    run(3);
    EXPECT_FLOAT_EQ(input.touchDelta().x, -30);
    EXPECT_TRUE(input.buttonPressed("Jump"));
    // Frame 4 still has the touch-up to play, so the timeline counts as finished only before frame
    // 5.
    EXPECT_FALSE(player.finishedBefore(4));
    run(4);
    EXPECT_TRUE(input.pointerReleased());
    EXPECT_TRUE(player.finishedBefore(5));
    // The same path is looked up once for each event that names it, so a later event gets the
    // element's current position.
    EXPECT_EQ(asked, (std::vector<std::string>{"/Canvas/Start", "/Canvas/Start"}));
}

TEST(TimelinePlayer, UnresolvedPathNamesTheLine) {
    TimelineResult parsed = parseOrFail("0 key-down a\n\n0 touch-down @/Canvas/Missing\n0 key-down b\n");
    InputState input;
    input.beginFrame();

    TimelinePlayer player(parsed.timeline, [](std::string_view) { return std::optional<Vec2>{}; });
    std::optional<std::string> error = player.feedFrame(0, input);
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, "play.txt:3: no interface element at '/Canvas/Missing'");
    // Events ahead of the failing one have already taken effect and are not undone.
    EXPECT_TRUE(input.keyHeld(Key::A));
    EXPECT_FALSE(input.keyHeld(Key::B)) << "feeding stops at the failing event";
    EXPECT_FALSE(input.pointerHeld());

    // Without a resolver a path event is an error too, not a call through an empty function.
    TimelinePlayer withoutResolver(parsed.timeline, nullptr);
    EXPECT_TRUE(withoutResolver.feedFrame(0, input));
}

TEST(TimelineRecorder, RecordsWhatItForwardsAndReplaysTheSame) {
    InputState live;
    TimelineRecorder recorder(live);
    auto feed = [&](int frameNumber, const std::function<void(InputFeed&)>& calls) {
        live.beginFrame();
        // The feed calls carry no frame number, so it must be set before they are made.
        recorder.setFrame(frameNumber);
        calls(recorder);
        live.endFeed(1.f / 60.f);
    };
    feed(0, [](InputFeed& f) { f.touchMove({3, 4}); });
    feed(1, [](InputFeed& f) {
        f.touchDown({10, 10});
        // This move does not change the position and is left out of the recording, as is the first
        // one in frame 3.
        f.touchMove({10, 10});
        f.keyDown(Key::D);
    });
    feed(2, [](InputFeed& f) {
        // Only the last move of a frame is recorded, so (11,12) is dropped.
        f.touchMove({11, 12});
        f.touchMove({14, 9.5f});
    });
    feed(3, [](InputFeed& f) {
        f.touchMove({14, 9.5f});
        f.touchUp();
        f.keyUp(Key::D);
    });

    EXPECT_TRUE(live.pointerReleased()) << "calls reach the target";
    EXPECT_EQ(recorder.timeline().format(),
              "0 touch-move 3 4\n"
              "1 touch-down 10 10\n"
              "1 key-down d\n"
              "2 touch-move 14 9.5\n"
              "3 touch-up\n"
              "3 key-up d\n");

    // Replaying the recording gives the same state frame by frame.
    TimelineResult parsed = parseOrFail(recorder.timeline().format());
    // No resolver is needed because the recording holds positions, not paths.
    TimelinePlayer player(parsed.timeline, nullptr);
    InputState replay;
    // Stops before the release in frame 3, while the touch and key D are still held. The delta of
    // frame 2 is (14,9.5) minus (10,10).
    for (int f = 0; f <= 2; ++f) {
        replay.beginFrame();
        EXPECT_FALSE(player.feedFrame(f, replay));
        replay.endFeed(1.f / 60.f);
    }
    EXPECT_FLOAT_EQ(replay.touchDelta().x, 4);
    EXPECT_FLOAT_EQ(replay.touchDelta().y, -0.5f);
    EXPECT_GT(replay.axis("Horizontal"), 0.f);
}

}  // namespace
}  // namespace qf
