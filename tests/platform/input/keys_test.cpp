#include "platform/backend/keys.hpp"

#include <gtest/gtest.h>

namespace qf {
namespace {

// The name table is indexed by the enum; a missed entry would shift every later name.
TEST(Keys, EveryKeyRoundTripsThroughItsName) {
    for (std::size_t i = 1; i < keyCount; ++i) {
        Key key = static_cast<Key>(i);
        std::optional<Key> back = keyFromName(keyName(key));
        ASSERT_TRUE(back.has_value()) << keyName(key);
        EXPECT_EQ(*back, key) << keyName(key);
    }
}

TEST(Keys, NamesAreLowerCaseAndMatchedIgnoringCase) {
    struct Case {
        std::string_view name;
        std::optional<Key> key;
    };
    const Case cases[] = {
        {"a", Key::A},
        {"S", Key::S},
        {"0", Key::Digit0},
        {"9", Key::Digit9},
        {"Space", Key::Space},
        {"ENTER", Key::Enter},
        {"escape", Key::Escape},
        {"up", Key::Up},
        {"LeftShift", Key::LeftShift},
        {"f1", Key::F1},
        {"F12", Key::F12},
        // Not keys: the placeholder, near misses and empty text.
        {"none", std::nullopt},
        {"f13", std::nullopt},
        {"left shift", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(keyFromName(c.name), c.key) << "'" << c.name << "'";
    EXPECT_EQ(keyName(Key::LeftShift), "leftshift");
    EXPECT_EQ(keyName(Key::Digit5), "5");
}

}  // namespace
}  // namespace qf
