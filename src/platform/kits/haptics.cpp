#include "platform/kits/haptics.hpp"

#include <string>

#include "platform/backend/backend.hpp"
#include "platform/kits/log.hpp"

namespace qf {

namespace {

// Short taps for impacts, a double pulse for a win, a long buzz for a loss.
constexpr int kSuccess[] = {40, 60, 40};
constexpr int kFailure[] = {250};
constexpr int kRigid[] = {20};
constexpr int kSoft[] = {10};

}  // namespace

std::string_view hapticName(HapticPattern pattern) {
    switch (pattern) {
        case HapticPattern::Success:
            return "success";
        case HapticPattern::Failure:
            return "failure";
        case HapticPattern::RigidImpact:
            return "rigid";
        case HapticPattern::SoftImpact:
            return "soft";
    }
    return "unknown";
}

std::span<const int> hapticMillis(HapticPattern pattern) {
    switch (pattern) {
        case HapticPattern::Success:
            return kSuccess;
        case HapticPattern::Failure:
            return kFailure;
        case HapticPattern::RigidImpact:
            return kRigid;
        case HapticPattern::SoftImpact:
            return kSoft;
    }
    return {};
}

void RecordingHaptics::play(HapticPattern pattern) {
    if (!enabled()) return;
    played_.push_back(pattern);
    // Skip building the text when nobody would see it: play() runs during gameplay.
    if (logWanted(LogLevel::Debug)) logDebug(std::string("haptic ") += hapticName(pattern));
    if (platform_) platform_->vibrate(hapticName(pattern), hapticMillis(pattern));
}

}  // namespace qf
