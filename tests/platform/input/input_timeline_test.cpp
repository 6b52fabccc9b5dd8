/*
 * Checks the text form of input timelines in both directions: parsing lines of frame number, event
 * and argument, and formatting recorded events back into such lines. A parse gives a result that
 * tests true and holds the timeline, or tests false and holds an error naming the source and line.
 * The tests cover what is accepted, the exact wording of errors, looking up the events of one
 * frame, and recording. The last test reads from disk instead of from a string.
 */
#include "platform/input/input_timeline.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace qf {
namespace {

using Kind = TimelineEvent::Kind;

constexpr std::string_view sample = R"(# tap to start, then walk right
0 touch-down @/Canvas/TapToPlay
2 touch-up   # lift after two frames

10 key-down D
10 touch-down 12.5 -3
11 touch-move @/Canvas/Tap To Play
11 touch-move 20 40
30 key-up d
)";

TEST(InputTimeline, ParsesCommentsBlankLinesAndPaths) {
    TimelineResult result = InputTimeline::parse(sample, "walk.txt");
    ASSERT_TRUE(result) << result.error;
    auto events = result.timeline.events();
    ASSERT_EQ(events.size(), 7u);

    EXPECT_EQ(events[0].kind, Kind::TouchDown);
    EXPECT_EQ(events[0].path, "/Canvas/TapToPlay");
    EXPECT_EQ(events[0].line, 2);
    EXPECT_EQ(events[1].kind, Kind::TouchUp);
    EXPECT_EQ(events[1].frame, 2);
    EXPECT_EQ(events[2].key, Key::D);
    EXPECT_EQ(events[2].line, 5);
    EXPECT_FLOAT_EQ(events[3].pos.x, 12.5f);
    EXPECT_FLOAT_EQ(events[3].pos.y, -3.f);
    EXPECT_TRUE(events[3].path.empty());
    EXPECT_EQ(events[4].path, "/Canvas/Tap To Play");  // names may hold spaces
    EXPECT_EQ(events[6].kind, Kind::KeyUp);
    EXPECT_EQ(events[6].key, Key::D);
    EXPECT_EQ(result.timeline.lastFrame(), 30);
    EXPECT_EQ(result.timeline.sourceName(), "walk.txt");
}

TEST(InputTimeline, EventsAtGivesOneFrameInOrder) {
    TimelineResult result = InputTimeline::parse(sample, "walk.txt");
    ASSERT_TRUE(result);
    const InputTimeline& timeline = result.timeline;

    // Frame 10 holds two events, returned in the order they were written. A frame between events,
    // one past the last and a negative one all give an empty range.
    auto frame10 = timeline.eventsAt(10);
    ASSERT_EQ(frame10.size(), 2u);
    EXPECT_EQ(frame10[0].kind, Kind::KeyDown);
    EXPECT_EQ(frame10[1].kind, Kind::TouchDown);
    EXPECT_EQ(timeline.eventsAt(11).size(), 2u);
    EXPECT_TRUE(timeline.eventsAt(1).empty());
    EXPECT_TRUE(timeline.eventsAt(31).empty());
    EXPECT_TRUE(timeline.eventsAt(-1).empty());
}

TEST(InputTimeline, RejectsBadLinesNamingFileAndLine) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Each text is paired with its complete error. Blank and comment lines count towards the line
    // number: in the case that goes from frame 5 back to 4, the bad line is the fourth.
    const Case cases[] = {
        // Frame numbers.
        {"x touch-up", "t.txt:1: expected a non-negative frame number, got 'x'"},
        {"-1 touch-up", "t.txt:1: expected a non-negative frame number, got '-1'"},
        {"1.5 touch-up", "t.txt:1: expected a non-negative frame number, got '1.5'"},
        {"99999999999 touch-up", "t.txt:1: frame number '99999999999' is too large"},
        {"5 touch-up\n\n# fine\n4 touch-up", "t.txt:4: frame numbers must not go backwards (4 after 5)"},
        // Event names.
        {"3", "t.txt:1: expected an event after the frame number"},
        {"3 tap", "t.txt:1: unknown event 'tap' (expected touch-down, touch-move, touch-up, key-down or key-up)"},
        // Positions.
        {"1 touch-down", "t.txt:1: touch-down: expected X Y or @PATH"},
        {"1 touch-move 10", "t.txt:1: touch-move: expected X Y or @PATH"},
        {"1 touch-down 1 2 3", "t.txt:1: touch-down: expected X Y or @PATH"},
        {"1 touch-down ten 2", "t.txt:1: touch-down: X 'ten' is not a number"},
        {"1 touch-down 1 2px", "t.txt:1: touch-down: Y '2px' is not a number"},
        {"1 touch-down nan 2", "t.txt:1: touch-down: X 'nan' is not a number"},
        {"1 touch-down @  # no path", "t.txt:1: touch-down: expected a path after '@'"},
        {"1 touch-up 4 5", "t.txt:1: touch-up takes nothing after it, got '4 5'"},
        // Keys.
        {"0 key-down space\n7 key-down foo", "t.txt:2: unknown key 'foo'"},
        {"1 key-up", "t.txt:1: key-up: expected a key name"},
        {"1 key-down a b", "t.txt:1: key-down: expected one key name, got 'b' after it"},
        // What is quoted stays short and whole: a huge token is cut, a NUL byte or an escape is shown.
        {"1 touch-down " + std::string(20'000'000, 'x') + " 2",
         "t.txt:1: touch-down: X '" + std::string(40, 'x') + "...' is not a number"},
        {std::string("1 key-down a\0b\x1b", 15), "t.txt:1: unknown key 'a\\x00b\\x1b'"},
    };
    for (const Case& c : cases) {
        TimelineResult result = InputTimeline::parse(c.text, "t.txt");
        EXPECT_FALSE(result) << c.text;
        EXPECT_EQ(result.error, c.error) << c.text;
        // A failed parse hands back no partial timeline, even where earlier lines were good, as
        // with "key-down space" before the unknown key foo.
        EXPECT_TRUE(result.timeline.empty()) << c.text;
    }
}

TEST(InputTimeline, FormatRoundTrips) {
    InputTimeline recorded;
    recorded.record(0, TimelineEvent::touchDownAt("/Canvas/Tap To Play"));
    recorded.record(0, TimelineEvent::touchUp());
    recorded.record(4, TimelineEvent::keyDown(Key::LeftShift));
    // 0.1f has no exact binary form and 1e6f is large, so this pair would show a formatter that
    // rounds or prints too few digits.
    recorded.record(4, TimelineEvent::touchDown({0.1f, 1e6f}));
    recorded.record(9, TimelineEvent::touchMove({-2.25f, 333.333f}));
    recorded.record(9, TimelineEvent::keyUp(Key::F12));

    std::string text = recorded.format();
    // Only the first line is compared as text; it shows that a path with spaces is written without
    // quotes after the '@'.
    EXPECT_EQ(text.substr(0, text.find('\n')), "0 touch-down @/Canvas/Tap To Play");

    TimelineResult back = InputTimeline::parse(text, "rec.txt");
    ASSERT_TRUE(back) << back.error;
    auto a = recorded.events();
    auto b = back.timeline.events();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].frame, b[i].frame) << i;
        EXPECT_EQ(a[i].kind, b[i].kind) << i;
        EXPECT_EQ(a[i].path, b[i].path) << i;
        EXPECT_EQ(a[i].key, b[i].key) << i;
        // Shortest round-trip formatting: exact, not approximate.
        EXPECT_EQ(a[i].pos.x, b[i].pos.x) << i;
        EXPECT_EQ(a[i].pos.y, b[i].pos.y) << i;
        // The formatted text has one event per line and nothing else, so event i comes back from
        // line i + 1. The recorded events did not come from text, so their own line is not
        // compared.
        EXPECT_EQ(b[i].line, static_cast<int>(i) + 1);
    }
    EXPECT_EQ(back.timeline.format(), text);
}

TEST(InputTimeline, RecordMoveKeepsOnlyTheLastMoveOfAFrame) {
    InputTimeline timeline;
    // A move replaces the event just before it only if that is also a move in the same frame. So
    // (2,2) takes the place of (1,1), but (4,4) is kept apart from it by the touch-down, and (5,5)
    // belongs to a new frame.
    timeline.recordMove(1, {1, 1});
    timeline.recordMove(1, {2, 2});
    timeline.record(1, TimelineEvent::touchDown({3, 3}));
    timeline.recordMove(1, {4, 4});
    timeline.recordMove(2, {5, 5});
    EXPECT_EQ(timeline.format(), "1 touch-move 2 2\n1 touch-down 3 3\n1 touch-move 4 4\n2 touch-move 5 5\n");
}

TEST(InputTimeline, LoadFileReadsAndNamesTheFile) {
    std::string path = testing::TempDir() + "qf_timeline_load.txt";
    {
        // The inner block closes the stream, so the text is on disk before loadFile opens it.
        std::ofstream out(path);
        out << "0 key-down a\r\n1 key-up q\r\n2 key-dn a\r\n";  // Windows line ends are fine
    }
    TimelineResult bad = InputTimeline::loadFile(path);
    EXPECT_EQ(bad.error, path +
                             ":3: unknown event 'key-dn' (expected touch-down, touch-move, touch-up, "
                             "key-down or key-up)");
    // Deleting the file makes the same path a missing one for the next check.
    std::remove(path.c_str());

    TimelineResult missing = InputTimeline::loadFile(path);
    EXPECT_EQ(missing.error, path + ": cannot open the file: No such file or directory");

    // A folder is no timeline, not an empty one.
    TimelineResult folder = InputTimeline::loadFile(testing::TempDir());
    EXPECT_EQ(folder.error, testing::TempDir() + ": is a folder, not an input timeline");
}

}  // namespace
}  // namespace qf
