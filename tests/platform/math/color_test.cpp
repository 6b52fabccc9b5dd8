/*
 * Checks Color parsing, hex output and arithmetic. Text without alpha digits reads as opaque, and
 * toHex writes all eight digits.
 */
#include "platform/math/color.hpp"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(Color, FromHexAcceptsSixOrEightDigits) {
    struct Case {
        const char* text;
        bool valid;
        Color expected;
    };
    const Case cases[] = {
        {"#FF0000", true, Color::red()},
        {"#00ff0080", true, {0, 1, 0, 128.0f / 255.0f}},
        {"0000FF", true, Color::blue()},
        {"#00000000", true, Color::clear()},
        {"#FFF", false, {}},      // short form is not supported
        {"#FF00000", false, {}},  // seven digits
        {"#GG0000", false, {}},   // not hex
        {"##FF0000", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        std::optional<Color> got = Color::fromHex(c.text);
        // The fatal check stops the test before an empty optional could be dereferenced below.
        ASSERT_EQ(got.has_value(), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(*got, c.expected) << c.text;
        }
    }
}

TEST(Color, ToHexRoundTripsAndClamps) {
    EXPECT_EQ(toHex(Color::white()), "#FFFFFFFF");
    // 2 and -1 clamp to FF and 00, and 0.5 * 255 = 127.5 rounds up to 128, which is 80 in hex.
    EXPECT_EQ(toHex(Color{2, -1, 0.5f, 0}), "#FF008000");
    for (const char* text : {"#12AB34CD", "#00000000", "#FEDCBA98"}) {
        EXPECT_EQ(toHex(*Color::fromHex(text)), text);
    }
}

TEST(Color, ArithmeticAndClampedLerp) {
    Color a{0.2f, 0.4f, 0.6f, 1}, b{1, 0, 0.5f, 0};
    EXPECT_EQ(lerp(a, b, 0.5f), (Color{0.6f, 0.2f, 0.55f, 0.5f}));
    EXPECT_EQ(lerp(a, b, -2), a);
    EXPECT_EQ(lerp(a, b, 9), b);
    EXPECT_EQ(a * b, (Color{0.2f, 0, 0.3f, 0}));
    EXPECT_EQ(a * 2.0f, (Color{0.4f, 0.8f, 1.2f, 2}));
    // In float, 0.2 + 1 - 1 comes back as about 0.20000005, so this needs a Color comparison that
    // tolerates rounding.
    EXPECT_EQ(a + b - b, a);
    EXPECT_EQ(Color::clear().a, 0.0f);
    EXPECT_EQ(Color{}.a, 1.0f);
}

}  // namespace
}  // namespace qf
