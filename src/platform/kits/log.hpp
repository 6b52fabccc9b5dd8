#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

enum class LogLevel : std::uint8_t { Debug, Info, Warning, Error };

/// "debug", "info", "warning" or "error".
std::string_view logLevelName(LogLevel level);

/// Lines below this level are not printed to stderr (captures still see them). Default: Info.
void setMinimumLogLevel(LogLevel level);
LogLevel minimumLogLevel();

/// True when a line at this level would be printed or captured, so callers on busy paths can
/// skip building the text.
bool logWanted(LogLevel level);

/// Writes one line "[level] text" to stderr, or hands it to the innermost live LogCapture.
/// Safe to call from any thread.
void logMessage(LogLevel level, std::string_view text);

inline void logDebug(std::string_view text) { logMessage(LogLevel::Debug, text); }
inline void logInfo(std::string_view text) { logMessage(LogLevel::Info, text); }
inline void logWarning(std::string_view text) { logMessage(LogLevel::Warning, text); }
inline void logError(std::string_view text) { logMessage(LogLevel::Error, text); }

struct LogLine {
    LogLevel level;
    std::string text;
};

/// While alive, records every logged line of every level (the minimum level does not apply).
/// Captures nest: only the innermost one records. Lines are printed too when echo is on.
class LogCapture {
public:
    enum class Echo { Off, On };

    explicit LogCapture(Echo echo = Echo::Off);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// A copy, so a test may keep reading while other threads still log.
    std::vector<LogLine> lines() const;
    std::size_t count(LogLevel level) const;
    /// True when some line of this level contains the fragment.
    bool contains(LogLevel level, std::string_view fragment) const;
    void clear();

private:
    friend void logMessage(LogLevel, std::string_view);

    Echo echo_;
    LogCapture* outer_;
    std::vector<LogLine> lines_;
};

/// True when a debugger or tracer is attached to this process.
bool debuggerAttached();

/// Stops in the debugger when one is attached (raises SIGTRAP); does nothing otherwise, so
/// release and headless runs are never killed by it.
void requestDebuggerPause();

}  // namespace qf
