/*
 * Checks that haptic patterns are recorded, logged and passed to the platform only while haptics
 * are enabled. A pattern played while they are off is dropped, not held back until they are on
 * again.
 */
#include "platform/kits/haptics.hpp"

#include <gtest/gtest.h>

#include "../../support/fake_backend.hpp"
#include "platform/kits/log.hpp"

namespace qf {
namespace {

TEST(Haptics, PatternNames) {
    EXPECT_EQ(hapticName(HapticPattern::Success), "success");
    EXPECT_EQ(hapticName(HapticPattern::Failure), "failure");
    EXPECT_EQ(hapticName(HapticPattern::RigidImpact), "rigid");
    EXPECT_EQ(hapticName(HapticPattern::SoftImpact), "soft");
}

TEST(Haptics, RecordsWhileEnabledOnly) {
    LogCapture log;
    RecordingHaptics kit;
    EXPECT_TRUE(kit.enabled()) << "haptics start on";
    kit.play(HapticPattern::Success);
    kit.setEnabled(false);
    kit.play(HapticPattern::Failure);
    kit.setEnabled(true);
    kit.play(HapticPattern::SoftImpact);
    EXPECT_EQ(kit.played(), (std::vector{HapticPattern::Success, HapticPattern::SoftImpact}));
    // Two of the three plays happened while enabled, and each of those logs one debug line.
    EXPECT_EQ(log.count(LogLevel::Debug), 2u);
    EXPECT_TRUE(log.contains(LogLevel::Debug, "soft"));
}

TEST(Haptics, PlayedPatternsReachThePlatformWhileEnabled) {
    // Declared before the kit, which is given its address, so it is destroyed after it.
    test::FakeBackend platform;
    RecordingHaptics kit(&platform);
    kit.play(HapticPattern::RigidImpact);
    kit.setEnabled(false);
    kit.play(HapticPattern::Failure);
    kit.setEnabled(true);
    kit.play(HapticPattern::Success);
    EXPECT_EQ(platform.vibrations, (std::vector<std::string>{"rigid", "success"}));
    // Each of these patterns needs some timing, or playing it would have nothing to vibrate.
    for (HapticPattern p :
         {HapticPattern::Success, HapticPattern::Failure, HapticPattern::RigidImpact, HapticPattern::SoftImpact})
        EXPECT_FALSE(hapticMillis(p).empty()) << hapticName(p);
}

}  // namespace
}  // namespace qf
