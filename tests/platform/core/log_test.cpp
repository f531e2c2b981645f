// The guard macros: a failing site returns its safe value every time and logs only the first time.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/core/log.h"

namespace platform {
namespace {

int Half(int v) {
    PLOG_FAIL_COND_V(v % 2 != 0, -1, "test", "Half: " << v << " is odd");
    return v / 2;
}

// The sum of the even values: an odd one is skipped, the loop goes on.
int SumOfEvens(std::initializer_list<int> values) {
    int sum = 0;
    for (int v : values) {
        PLOG_FAIL_COND_CONTINUE(v % 2 != 0, "test", "SumOfEvens: " << v << " is odd");
        sum += v;
    }
    return sum;
}

int g_calls = 0;
void Count(bool ok) {
    PLOG_FAIL_COND(!ok, "test", "Count: refused");
    ++g_calls;
}

TEST(LogGuard, ReturnsTheSafeValueEachTimeAndLogsOncePerSite) {
    LogCapture log;
    EXPECT_EQ(Half(4), 2);
    EXPECT_EQ(Half(3), -1);
    EXPECT_EQ(Half(5), -1);
    EXPECT_EQ(Half(6), 3);
    Count(false);
    Count(true);
    Count(false);
    EXPECT_EQ(g_calls, 1);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].message, "Half: 3 is odd");
    EXPECT_EQ(log.lines()[0].category, "test");
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.lines()[1].message, "Count: refused");
    EXPECT_EQ(SumOfEvens({2, 3, 4, 5, 6}), 12);
    EXPECT_EQ(SumOfEvens({1, 8}), 8);
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[2].message, "SumOfEvens: 3 is odd");
}

// The primary sink gets each line that passes the level and quiet rules, formatted once; an empty sink
// brings the platform's own back. Here the stream sink writes into a file standing in for stderr.
TEST(LogSink, ThePrimarySinkWritesWhatPassesTheLevelAndQuietRules) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    Log::SetPrimarySink(std::make_shared<StreamLogSink>(file));
    Log::SetStderrLevel(LogLevel::Warning);
    Log::Info("test", "not written: below the level");
    Log::Warning("physics", "a mass must be above 0");
    Log::SetQuiet(true);
    Log::Error("test", "not written: quiet");
    Log::SetQuiet(false);
    Log::Error("audio", "no device");
    Log::SetStderrLevel(LogLevel::Debug);
    Log::SetPrimarySink(nullptr);
    std::rewind(file);
    std::string text;
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, file)) text.append(buf, n);
    std::fclose(file);
    EXPECT_EQ(text, "[warning] physics: a mass must be above 0\n[error] audio: no device\n");
}

}  // namespace
}  // namespace platform
