/*
 * Routes each log line to standard error or, while a LogCapture lives, into that capture's list.
 * Captures form a stack linked through outer_ with gCapture at its top; constructor and destructor
 * push and pop under gMutex, which logMessage also holds while it stores or prints. The minimum
 * level and the capture count are atomics, so logWanted answers without the lock. The debugger
 * helpers at the end share none of this state.
 */
#include "platform/kits/log.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <mutex>

namespace qf {

namespace {

// The log sink is the process's: every world and thread writes to the one standard error.
std::atomic<LogLevel> gMinimum{LogLevel::Info};
// Guards the capture stack and the lines of every capture.
std::mutex gMutex;
LogCapture* gCapture = nullptr;
std::atomic<int> gLiveCaptures{0};

void printLine(LogLevel level, std::string_view text) {
    const std::string_view name = logLevelName(level);
    // One call, so lines from different threads never interleave.
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(), static_cast<int>(text.size()),
                 text.data());
}

}  // namespace

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "unknown";
}

void setMinimumLogLevel(LogLevel level) { gMinimum.store(level); }

LogLevel minimumLogLevel() { return gMinimum.load(); }

// A live capture takes lines of every level, so even a Debug line under an Info minimum is wanted
// then.
bool logWanted(LogLevel level) { return level >= gMinimum.load() || gLiveCaptures.load() > 0; }

void logMessage(LogLevel level, std::string_view text) {
    const bool printable = level >= gMinimum.load();
    std::lock_guard lock(gMutex);
    if (gCapture == nullptr) {
        if (printable) printLine(level, text);
        return;
    }
    // Stored whatever its level, and as an owned string, because text only views the caller's
    // characters.
    gCapture->lines_.push_back(LogLine{level, std::string(text)});
    // Echo still obeys the minimum level: with Info set, an echoing capture records a Debug line
    // but does not print it.
    if (printable && gCapture->echo_ == LogCapture::Echo::On) printLine(level, text);
}

LogCapture::LogCapture(Echo echo) : echo_(echo) {
    std::lock_guard lock(gMutex);
    outer_ = gCapture;
    gCapture = this;
    ++gLiveCaptures;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(gMutex);
    // Captures are scoped objects, so the innermost one is always the one going away.
    gCapture = outer_;
    --gLiveCaptures;
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(gMutex);
    return lines_;
}

std::size_t LogCapture::count(LogLevel level) const {
    std::lock_guard lock(gMutex);
    return static_cast<std::size_t>(
        std::count_if(lines_.begin(), lines_.end(), [level](const LogLine& line) { return line.level == level; }));
}

bool LogCapture::contains(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(gMutex);
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& line) {
        return line.level == level && line.text.find(fragment) != std::string::npos;
    });
}

void LogCapture::clear() {
    std::lock_guard lock(gMutex);
    lines_.clear();
}

bool debuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    constexpr std::string_view kTracer = "TracerPid:";
    while (std::getline(status, line)) {
        if (line.compare(0, kTracer.size(), kTracer) != 0) continue;
        std::size_t at = kTracer.size();
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        // Stays 0, meaning no tracer, when no digits follow the label; a field of 1234 gives 1234
        // and so true.
        long pid = 0;
        std::from_chars(line.data() + at, line.data() + line.size(), pid);
        return pid != 0;
    }
    // Also reached when the status file cannot be opened, since the first getline then fails.
    return false;
}

void requestDebuggerPause() {
    if (debuggerAttached()) std::raise(SIGTRAP);
}

}  // namespace qf
