#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace qf {

enum class HapticPattern { Success, Failure, RigidImpact, SoftImpact };

/// "success", "failure", "rigid" or "soft".
std::string_view hapticName(HapticPattern pattern);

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

/// Backend for headless runs and the desktop: remembers what was played, logs it at debug level.
class RecordingHaptics final : public HapticsKit {
public:
  // Room for a long session up front: recording happens during play.
  RecordingHaptics() { played_.reserve(4096); }
  void play(HapticPattern pattern) override;

  /// Patterns played while switched on, oldest first.
  const std::vector<HapticPattern>& played() const { return played_; }
  void clearPlayed() { played_.clear(); }

private:
  std::vector<HapticPattern> played_;
};

/// The process-wide backend; a RecordingHaptics until another one is set.
HapticsKit& haptics();

/// Replaces the process-wide backend; null restores a fresh RecordingHaptics.
void setHapticsBackend(std::unique_ptr<HapticsKit> backend);

}  // namespace qf
