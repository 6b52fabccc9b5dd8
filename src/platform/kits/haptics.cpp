#include "platform/kits/haptics.hpp"

#include <string>

#include "platform/kits/log.hpp"

namespace qf {

namespace {

std::unique_ptr<HapticsKit>& backendSlot() {
  static std::unique_ptr<HapticsKit> backend = std::make_unique<RecordingHaptics>();
  return backend;
}

}  // namespace

std::string_view hapticName(HapticPattern pattern) {
  switch (pattern) {
    case HapticPattern::Success: return "success";
    case HapticPattern::Failure: return "failure";
    case HapticPattern::RigidImpact: return "rigid";
    case HapticPattern::SoftImpact: return "soft";
  }
  return "unknown";
}

void RecordingHaptics::play(HapticPattern pattern) {
  if (!enabled()) return;
  played_.push_back(pattern);
  // Skip building the text when nobody would see it: play() runs during gameplay.
  if (logWanted(LogLevel::Debug)) logDebug(std::string("haptic ") += hapticName(pattern));
}

HapticsKit& haptics() { return *backendSlot(); }

void setHapticsBackend(std::unique_ptr<HapticsKit> backend) {
  backendSlot() = backend ? std::move(backend) : std::make_unique<RecordingHaptics>();
}

}  // namespace qf
