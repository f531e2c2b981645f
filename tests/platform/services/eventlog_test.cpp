/*
 * Checks the service event log from both ends: events go in through AnalyticsService or
 * ServiceEventLog::Append, and come out as raw lines of events.jsonl and as the records Read
 * returns. The log file sits in the folder PlayerPrefs currently uses, so each test gets a
 * temporary folder that is opened in SetUp and deleted in TearDown. The tests cover parameter
 * order, timestamps, appending across a close and reopen, unreadable lines and a folder that
 * cannot be created.
 */
#include "platform/services/eventlog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/data/playerprefs.h"
#include "platform/services/analyticsservice.h"
#include "platform/services/device.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct EventLogTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so the template has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/cockpit-events-XXXXXX";
        dir = mkdtemp(tmpl);
        PlayerPrefs::Open(dir);
    }
    void TearDown() override {
        PlayerPrefs::Close();
        // The clock offset is set through a static call and would otherwise carry over into the
        // next test of the process.
        Device::SetClockOffset(std::chrono::seconds(0));
        fs::remove_all(dir);
    }
};

TEST_F(EventLogTest, EachEventIsOneLineInTheDataFolderWithItsParametersInOrder) {
    AnalyticsService::ClearEvents();
    AnalyticsService::LogEvent(
        "ad_impression",
        {{"ad_platform", std::string("AppLovin")}, {"value", 0.00012}, {"currency", std::string("USD")}});
    ServiceEventLog::Append("attribution-a", "20_game_launch");

    EXPECT_EQ(ServiceEventLog::file(), dir / "events.jsonl");
    std::ifstream in(dir / "events.jsonl");
    std::string first, second, third;
    ASSERT_TRUE(std::getline(in, first) && std::getline(in, second));
    // A failing third read proves that two events made exactly two lines.
    EXPECT_FALSE(std::getline(in, third));
    EXPECT_NE(first.find(R"("params":{"ad_platform":"AppLovin","value":0.00012,"currency":"USD"})"),
              std::string::npos)
        << first;

    auto events = ServiceEventLog::Read();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].service, "analytics");
    EXPECT_EQ(events[0].event, "ad_impression");
    EXPECT_DOUBLE_EQ(events[0].params["value"].get<double>(), 0.00012);
    EXPECT_EQ(events[1].service, "attribution-a");
    EXPECT_TRUE(events[1].params.is_object() && events[1].params.empty());
    ASSERT_EQ(AnalyticsService::events().size(), 1u) << "the in-memory record goes on for tests";
}

TEST_F(EventLogTest, TimeIsTheDeviceClockAndEventsOfEarlierRunsStay) {
    Device::SetClockOffset(std::chrono::hours(24 * 365 * 100));  // a century later: a year of 2100+
    ServiceEventLog::Append("analytics", "vh_level_finished");
    PlayerPrefs::Close();
    PlayerPrefs::Open(dir);  // the next launch appends
    ServiceEventLog::Append("analytics", "vh_level_finished");
    auto events = ServiceEventLog::Read();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].time.substr(0, 2), "21") << events[0].time;
    // The sample is used for its length alone: 24 characters, with milliseconds and the closing Z.
    EXPECT_EQ(events[0].time.size(), std::string("2124-05-01T09:30:12.250Z").size());
    EXPECT_EQ(events[0].time.back(), 'Z');
}

TEST_F(EventLogTest, DamagedLinesAreSkippedAndAnUnwritableFolderCostsOneLogLine) {
    {
        std::ofstream out(dir / "events.jsonl");
        // The last line is valid JSON but an array, so parsing alone is not enough for a line to
        // count as an event.
        out << "{\"service\":\"analytics\",\"event\":\"kept\",\"params\":{}}\n"
            << "{not json\n"
            << "[1,2]\n";
    }
    ServiceEventLog::Append("analytics", "after");
    auto events = ServiceEventLog::Read();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, "kept");
    EXPECT_EQ(events[1].event, "after");

    LogCapture log;
    PlayerPrefs::Close();
    fs::path blocked = dir / "a-file";
    std::ofstream(blocked) << "x";
    PlayerPrefs::SetDataDir(blocked / "sub");  // a folder under a plain file cannot exist
    ServiceEventLog::Append("analytics", "lost");
    ServiceEventLog::Append("analytics", "lost too");
    // Two appends fail, yet the warning is counted once: it is given per run, not per lost event.
    EXPECT_EQ(log.Count("service events of this run are not recorded", LogLevel::Warning), 1);
    EXPECT_TRUE(ServiceEventLog::Read().empty());
    PlayerPrefs::SetDataDir(dir);
}

}  // namespace
