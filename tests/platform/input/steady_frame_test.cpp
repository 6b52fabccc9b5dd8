#include "platform/input/input_state.hpp"
#include "platform/input/timeline_player.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../../alloc/heap_counter.hpp"

namespace qf {
namespace {

// Replaying and reading input happens every frame, so once warmed up it must not touch the heap.
TEST(SteadyFrame, ReplayAndQueriesDoNotAllocate) {
    TimelineResult parsed = InputTimeline::parse(
        "0 touch-down @/Canvas/A Rather Long Element Name For No Small String\n"
        "1 key-down right\n1 touch-move 5 6\n2 key-up right\n2 touch-up\n3 key-down space\n",
        "steady.txt");
    ASSERT_TRUE(parsed) << parsed.error;
    TimelinePlayer player(parsed.timeline, [](std::string_view) { return std::optional<Vec2>{Vec2{1, 2}}; });
    InputState input;

    // The counter must see allocations at all, or the check below proves nothing.
    {
        const heap::Count probeCount;
        static std::string* volatile probe = nullptr;
        probe = new std::string(64, 'x');
        delete probe;
        ASSERT_GT(probeCount.made(), 0);
    }

    float sum = 0;
    const heap::Count count;
    for (int f = 0; f < 5; ++f) {
        input.beginFrame();
        std::optional<std::string> error = player.feedFrame(f, input);
        input.endFeed(1.f / 60.f);
        EXPECT_FALSE(error.has_value());
        sum += input.axis("Horizontal") + input.axis("Vertical") + input.touchDelta().x;
        sum += input.buttonPressed("Jump") ? 1.f : 0.f;
    }
    EXPECT_EQ(count.made(), 0);
    EXPECT_GT(sum, 0.f);
}

}  // namespace
}  // namespace qf
