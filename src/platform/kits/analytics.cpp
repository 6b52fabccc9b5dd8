#include "platform/kits/analytics.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/kits/data_folder.hpp"
#include "platform/kits/log.hpp"
#include "platform/math/float_text.hpp"

namespace qf {

namespace {

std::unique_ptr<AnalyticsKit>& backendSlot() {
  static std::unique_ptr<AnalyticsKit> backend = std::make_unique<FileAnalytics>();
  return backend;
}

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

FileAnalytics::FileAnalytics(std::filesystem::path path) : path_(std::move(path)) {
  if (path_.empty()) return;
  std::error_code ec;
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
  file_ = std::fopen(path_.c_str(), "ae");
  if (file_ == nullptr) fail("cannot open", errno);
}

FileAnalytics::~FileAnalytics() {
  if (file_ != nullptr) std::fclose(file_);
}

void FileAnalytics::setClock(std::function<double()> clock) { clock_ = std::move(clock); }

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
  events_.push_back(std::move(event));
  if (file_ == nullptr) return;
  std::string line = analyticsJson(events_.back());
  line += '\n';
  errno = 0;
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0)
    fail("cannot write", errno);
}

void FileAnalytics::fail(std::string_view what, int error) {
  std::string message = "analytics: ";
  message += what;
  message += ' ';
  message += path_.string();
  message += ": ";
  message += error != 0 ? std::strerror(error) : "unknown error";
  message += "; events are kept in memory only";
  logWarning(message);
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

std::filesystem::path defaultAnalyticsPath() { return userDataFolder() / "analytics.jsonl"; }

AnalyticsKit& analytics() { return *backendSlot(); }

void setAnalyticsBackend(std::unique_ptr<AnalyticsKit> backend) {
  backendSlot() = backend ? std::move(backend) : std::make_unique<FileAnalytics>();
}

}  // namespace qf
