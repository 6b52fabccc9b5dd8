#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backend/backend.hpp"

namespace qf {

/// Extra text properties attached to a level end, in the order given.
using AnalyticsProperties = std::vector<std::pair<std::string, std::string>>;

/// What an analytics backend supplies. Main thread only.
class AnalyticsKit {
public:
    virtual ~AnalyticsKit() = default;

    virtual void levelStart(std::string_view levelNumber) = 0;
    virtual void levelEnd(bool completed, float score, std::string_view levelNumber,
                          const AnalyticsProperties& extra = {}) = 0;
};

/// One reported event; `completed`, `score` and `extra` are used by level ends only.
struct AnalyticsEvent {
    enum class Kind { LevelStart, LevelEnd };

    Kind kind = Kind::LevelStart;
    std::string level;
    double time = 0.0;  ///< seconds, from the backend's clock
    bool completed = false;
    float score = 0.0f;
    AnalyticsProperties extra;
};

/// One line of JSON, without the newline, with the keys always in this order:
///   {"event":"levelStart","level":"3","time":12.5}
///   {"event":"levelEnd","level":"3","time":12.5,"completed":true,"score":3.0,"extra":{"k":"v"}}
/// The score is written as the shortest decimal that reads back as the same float.
std::string analyticsJson(const AnalyticsEvent& event);

/// Default backend: keeps every event in memory and appends each as one JSON line to a file of
/// a storage. A file that cannot be written is reported by one warning and then left alone; the
/// events still collect in memory. No storage or an empty path means memory only.
class FileAnalytics final : public AnalyticsKit {
public:
    FileAnalytics();
    /// The storage must outlive the kit.
    FileAnalytics(Storage& storage, std::filesystem::path path);
    /// Writes what is still waiting.
    ~FileAnalytics() override;
    FileAnalytics(const FileAnalytics&) = delete;
    FileAnalytics& operator=(const FileAnalytics&) = delete;

    void levelStart(std::string_view levelNumber) override;
    void levelEnd(bool completed, float score, std::string_view levelNumber,
                  const AnalyticsProperties& extra = {}) override;

    /// Where event times come from; the default clock always answers 0 so headless runs repeat
    /// exactly. The app passes its game time here.
    void setClock(std::function<double()> clock);

    /// From now on the lines are written by a thread of their own, so that a level's start or
    /// end never waits for the file (or formats its line). Without threads nothing changes.
    void writeInBackground();
    /// Returns once every event recorded so far is written (or failed).
    void flush();

    /// Main thread only.
    const std::vector<AnalyticsEvent>& events() const { return events_; }
    const std::filesystem::path& path() const { return path_; }
    /// False once the file failed (or when there is none).
    bool writingFile() const { return writing_.load(); }

private:
    void record(AnalyticsEvent event);
    void writeWaiting();  // the writer's job: every recorded event not yet written

    std::filesystem::path path_;
    Storage* storage_ = nullptr;
    std::atomic<bool> writing_{false};  // false once writing failed
    std::function<double()> clock_;
    std::mutex recording_;  // the frame adds to events_ under it while the writer copies from it
    std::vector<AnalyticsEvent> events_;
    std::size_t written_ = 0;  // the writer's own, as are the two below
    std::vector<AnalyticsEvent> taking_;
    std::string line_;
    std::unique_ptr<class WriteBehind> writer_;  // last: stopped (its last write done) first
};

/// userDataFolder() / "analytics.jsonl".
std::filesystem::path defaultAnalyticsPath();

class World;

/// The world's kit (see Engine); a memory-only FileAnalytics unless the session set another, so
/// tests and tools never write into the player's folder by accident.
AnalyticsKit& analytics(World& world);

}  // namespace qf
