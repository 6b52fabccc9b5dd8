/*
 * Checks that a live LogCapture records lines of every level whatever the minimum, that nested
 * captures do not share lines, and that the minimum counts again once the capture is gone. The
 * minimum outlives a test, so the one that raises it puts the old value back.
 */
#include "platform/kits/log.hpp"

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(Log, CaptureSeesEveryLevelWhateverTheMinimum) {
    const LogLevel saved = minimumLogLevel();
    setMinimumLogLevel(LogLevel::Error);
    {
        LogCapture log;
        EXPECT_TRUE(logWanted(LogLevel::Debug));
        logDebug("d");
        logInfo("i");
        logWarning("w: file.txt:3");
        logError("e");
        const std::vector<LogLine> lines = log.lines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0].level, LogLevel::Debug);
        EXPECT_EQ(lines[3].level, LogLevel::Error);
        // Part of the text is enough to match, here the tail of "w: file.txt:3", but the level
        // must match too.
        EXPECT_TRUE(log.contains(LogLevel::Warning, "file.txt:3"));
        EXPECT_FALSE(log.contains(LogLevel::Error, "file.txt:3"));
        EXPECT_EQ(log.count(LogLevel::Info), 1u);
    }
    EXPECT_FALSE(logWanted(LogLevel::Warning)) << "below the minimum with no capture alive";
    EXPECT_TRUE(logWanted(LogLevel::Error));
    setMinimumLogLevel(saved);
}

TEST(Log, OnlyTheInnermostCaptureRecords) {
    LogCapture outer;
    {
        LogCapture inner;
        logInfo("inner");
        EXPECT_EQ(inner.count(LogLevel::Info), 1u);
    }
    logInfo("outer");
    // A size of one shows that the line logged while inner was alive did not reach outer as well.
    ASSERT_EQ(outer.lines().size(), 1u);
    EXPECT_EQ(outer.lines()[0].text, "outer");
}

TEST(Log, LevelNames) {
    EXPECT_EQ(logLevelName(LogLevel::Debug), "debug");
    EXPECT_EQ(logLevelName(LogLevel::Info), "info");
    EXPECT_EQ(logLevelName(LogLevel::Warning), "warning");
    EXPECT_EQ(logLevelName(LogLevel::Error), "error");
}

TEST(Log, DebuggerPauseIsHarmlessWithoutADebugger) {
    if (debuggerAttached()) GTEST_SKIP() << "running under a debugger";
    requestDebuggerPause();  // would end the test with SIGTRAP if it raised anyway
}

}  // namespace
}  // namespace qf
