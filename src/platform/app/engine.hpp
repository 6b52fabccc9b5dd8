#pragma once
// The engine object of one session: the platform it runs on and the services its world
// reaches (sound, render settings, the interface screen, the random generator, the haptics
// and analytics kits). Nothing of it is process-wide, so sessions in one process share
// nothing and every test gets fresh services by making its own.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/backend/backend.hpp"
#include "platform/backend/file_storage.hpp"
#include "platform/scene/services.hpp"

namespace qf {

class FileAnalytics;
class RecordingHaptics;
class Random;
struct AudioOutput;

class Engine {
public:
    /// `platform` may be null (tests, tools): files for storage, no sound, no motor.
    /// It must outlive the engine.
    explicit Engine(Backend* platform, std::uint64_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Backend* platform() const { return platform_; }
    /// The platform's storage, or the file system without a platform.
    Storage& storage();
    Services& services() { return services_; }

    Random& random();
    RecordingHaptics& haptics();
    FileAnalytics& analytics();
    AudioOutput& audio();

    /// Analytics lines go to this storage name from now on (empty: memory only).
    void writeAnalyticsTo(const std::filesystem::path& name);
    /// Starts the platform's sound output; false with a message when there is none.
    bool openSound(std::string& error);

private:
    Backend* platform_;
    FileStorage files_;
    Services services_;
};

}  // namespace qf
