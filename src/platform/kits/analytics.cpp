#include "platform/kits/analytics.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <string>

#include "platform/kits/data_folder.hpp"
#include "platform/kits/log.hpp"
#include "platform/kits/write_behind.hpp"
#include "platform/math/float_text.hpp"

namespace qf {

namespace {

// A float widened to double prints as 0.10000000149011612; going through the float's own
// shortest text gives the double a reader would expect (0.1).
nlohmann::ordered_json scoreValue(float score) {
    if (!std::isfinite(score)) return nullptr;
    char text[32];
    const auto [end, ec] = floatToChars(text, text + sizeof text, score);
    double value = score;
    if (ec == std::errc{}) floatFromChars(text, end, value);
    return value;
}

}  // namespace

std::string analyticsJson(const AnalyticsEvent& event) {
    nlohmann::ordered_json line;
    const bool end = event.kind == AnalyticsEvent::Kind::LevelEnd;
    line["event"] = end ? "levelEnd" : "levelStart";
    line["level"] = event.level;
    line["time"] = event.time;
    if (end) {
        line["completed"] = event.completed;
        line["score"] = scoreValue(event.score);
        nlohmann::ordered_json extra = nlohmann::ordered_json::object();
        for (const auto& [key, value] : event.extra) extra[key] = value;
        line["extra"] = std::move(extra);
    }
    // Replace bad UTF-8 rather than throw: a level name must never stop the game.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Room for a session's first levels, so recording a level's end allocates nothing in play.
FileAnalytics::FileAnalytics() { events_.reserve(64); }

FileAnalytics::FileAnalytics(Storage& storage, std::filesystem::path path)
    : path_(std::move(path)), storage_(path_.empty() ? nullptr : &storage), writing_(storage_ != nullptr) {
    events_.reserve(64);
    taking_.reserve(64);
}

FileAnalytics::~FileAnalytics() { writer_.reset(); }

void FileAnalytics::setClock(std::function<double()> clock) { clock_ = std::move(clock); }

void FileAnalytics::writeInBackground() {
    if (writer_ || !writing_.load() || WriteBehind::inline_()) return;
    // Lines are not synced, so there is little to gather; the moment only keeps a burst in one go.
    writer_ = std::make_unique<WriteBehind>([this] { writeWaiting(); }, std::chrono::milliseconds(20));
}

void FileAnalytics::flush() {
    if (writer_) writer_->flush();
}

void FileAnalytics::levelStart(std::string_view levelNumber) {
    AnalyticsEvent event;
    event.kind = AnalyticsEvent::Kind::LevelStart;
    event.level = levelNumber;
    record(std::move(event));
}

void FileAnalytics::levelEnd(bool completed, float score, std::string_view levelNumber,
                             const AnalyticsProperties& extra) {
    AnalyticsEvent event;
    event.kind = AnalyticsEvent::Kind::LevelEnd;
    event.level = levelNumber;
    event.completed = completed;
    event.score = score;
    event.extra = extra;
    record(std::move(event));
}

void FileAnalytics::record(AnalyticsEvent event) {
    event.time = clock_ ? clock_() : 0.0;
    {
        const std::lock_guard lock(recording_);
        events_.push_back(std::move(event));
    }
    if (!writing_.load()) return;
    if (writer_)
        writer_->request();
    else
        writeWaiting();
}

void FileAnalytics::writeWaiting() {
    taking_.clear();
    {
        const std::lock_guard lock(recording_);
        taking_.insert(taking_.end(), events_.begin() + static_cast<std::ptrdiff_t>(written_), events_.end());
        written_ = events_.size();
    }
    for (const AnalyticsEvent& event : taking_) {
        if (!writing_.load()) return;
        std::string error;
        line_ = analyticsJson(event);
        if (storage_->appendLine(path_.string(), line_, error)) continue;
        logWarning("analytics: " + path_.string() + ": " + error + "; events are kept in memory only");
        writing_.store(false);
    }
}

std::filesystem::path defaultAnalyticsPath() { return userDataFolder() / "analytics.jsonl"; }

}  // namespace qf
