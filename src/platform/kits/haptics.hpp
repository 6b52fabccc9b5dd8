#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace qf {

enum class HapticPattern { Success, Failure, RigidImpact, SoftImpact };

/// "success", "failure", "rigid" or "soft".
std::string_view hapticName(HapticPattern pattern);
/// The pattern as alternating vibration and pause lengths in milliseconds.
std::span<const int> hapticMillis(HapticPattern pattern);

class Backend;

/// What a haptics backend supplies. Haptics start switched on. Main thread only.
class HapticsKit {
public:
    virtual ~HapticsKit() = default;

    /// Starts the pattern and returns at once; ignored while switched off.
    virtual void play(HapticPattern pattern) = 0;
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }

private:
    bool enabled_ = true;
};

/// The session's kit: remembers what was played (for the dump), logs it at debug level and
/// starts it on the platform's motor when there is a platform.
class RecordingHaptics final : public HapticsKit {
public:
    /// The platform, when given, must outlive the kit.
    explicit RecordingHaptics(Backend* platform = nullptr) : platform_(platform) {
        // Room for a long session up front: recording happens during play.
        played_.reserve(4096);
    }
    void play(HapticPattern pattern) override;

    /// Patterns played while switched on, oldest first.
    const std::vector<HapticPattern>& played() const { return played_; }
    void clearPlayed() { played_.clear(); }

private:
    Backend* platform_;
    std::vector<HapticPattern> played_;
};

class World;

/// The world's kit (see Engine); a RecordingHaptics without a platform unless the session set
/// another.
HapticsKit& haptics(World& world);

}  // namespace qf
