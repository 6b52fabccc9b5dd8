/*
 * Sets up the services of one session and gives typed access to them. The constructor seeds the
 * random generator, installs the two kits and makes the platform the audio decoder; the accessors
 * look these up in services_ on each call instead of keeping pointers.
 */
#include "platform/app/engine.hpp"

#include "platform/audio/audio_components.hpp"
#include "platform/kits/analytics.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/math/random.hpp"

namespace qf {

Engine::Engine(Backend* platform, std::uint64_t seed) : platform_(platform) {
    services_.get<Random>().seed(seed);
    services_.set<HapticsKit>(std::make_unique<RecordingHaptics>(platform));
    services_.set<AnalyticsKit>(std::make_unique<FileAnalytics>());
    services_.get<AudioOutput>().decoder = platform;
}

Engine::~Engine() = default;

Storage& Engine::storage() { return platform_ ? platform_->storage() : files_; }

Random& Engine::random() { return services_.get<Random>(); }

// Both kits are put in place by the constructor and only ever replaced by the same kinds.
RecordingHaptics& Engine::haptics() { return static_cast<RecordingHaptics&>(*services_.find<HapticsKit>()); }

FileAnalytics& Engine::analytics() { return static_cast<FileAnalytics&>(*services_.find<AnalyticsKit>()); }

AudioOutput& Engine::audio() { return services_.get<AudioOutput>(); }

// Installs a new FileAnalytics rather than redirecting the current one: events gathered so far are
// not carried over, and analytics() must be called again for the new object.
void Engine::writeAnalyticsTo(const std::filesystem::path& name) {
    services_.set<AnalyticsKit>(name.empty() ? std::make_unique<FileAnalytics>()
                                             : std::make_unique<FileAnalytics>(storage(), name));
}

bool Engine::openSound(std::string& error) {
    if (!platform_) {
        error = "no platform to play sound on";
        return false;
    }
    return openAudioDevice(audio(), *platform_, error);
}

}  // namespace qf
