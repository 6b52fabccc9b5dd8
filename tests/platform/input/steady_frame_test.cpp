// The counting allocator below pairs malloc with free; GCC cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "platform/input/input_state.hpp"
#include "platform/input/timeline_player.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

// Counts heap allocations made while `counting` is set, for the whole test binary.
namespace {
bool counting = false;
int allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
    counting = true;
    static std::string* volatile probe = nullptr;
    probe = new std::string(64, 'x');
    counting = false;
    delete probe;
    ASSERT_GT(allocations, 0);
    allocations = 0;

    float sum = 0;
    counting = true;
    for (int f = 0; f < 5; ++f) {
        input.beginFrame();
        std::optional<std::string> error = player.feedFrame(f, input);
        input.endFeed(1.f / 60.f);
        EXPECT_FALSE(error.has_value());
        sum += input.axis("Horizontal") + input.axis("Vertical") + input.touchDelta().x;
        sum += input.buttonPressed("Jump") ? 1.f : 0.f;
    }
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(sum, 0.f);
}

}  // namespace
}  // namespace qf
