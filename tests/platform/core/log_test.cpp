// The guard macros: a failing site returns its safe value every time and logs only the first time.
#include <gtest/gtest.h>

#include "platform/core/log.h"

namespace platform {
namespace {

int Half(int v) {
    PLOG_FAIL_COND_V(v % 2 != 0, -1, "test", "Half: " << v << " is odd");
    return v / 2;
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
}

}  // namespace
}  // namespace platform
