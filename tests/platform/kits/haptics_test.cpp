#include "platform/kits/haptics.hpp"

#include <gtest/gtest.h>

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
  EXPECT_EQ(log.count(LogLevel::Debug), 2u);
  EXPECT_TRUE(log.contains(LogLevel::Debug, "soft"));
}

TEST(Haptics, ProcessWideBackendCanBeReplacedAndRestored) {
  struct Counting final : HapticsKit {
    int* plays;
    explicit Counting(int* counter) : plays(counter) {}
    void play(HapticPattern) override { ++*plays; }
  };
  int plays = 0;
  setHapticsBackend(std::make_unique<Counting>(&plays));
  haptics().play(HapticPattern::RigidImpact);
  EXPECT_EQ(plays, 1);

  setHapticsBackend(nullptr);
  auto* recording = dynamic_cast<RecordingHaptics*>(&haptics());
  ASSERT_NE(recording, nullptr);
  haptics().play(HapticPattern::RigidImpact);
  EXPECT_EQ(recording->played().size(), 1u);
  EXPECT_EQ(plays, 1);
}

}  // namespace
}  // namespace qf
