// Where sessions are kept: several receivers on one PostgreSQL database (a throwaway server started by
// scripts/dev-postgres), the load tool against them, and a SQLite file from the first receivers migrated.
#include <sqlite3.h>

#include <regex>
#include <set>

#include "harness.h"

namespace {

using namespace apitest;

// The check in SetUp is fatal, so without a server googletest skips the test body and no receiver
// is started on an empty address.
struct SharedPostgres : testing::Test {
    DevPostgres* pg = &Postgres();
    void SetUp() override { ASSERT_FALSE(pg->address.empty()) << "no PostgreSQL server"; }
};

std::string Base(int port) {
    return "http://127.0.0.1:" + std::to_string(port);
}

TEST_F(SharedPostgres, TwoReceiversStoreEachSessionOnceWhicheverGetsIt) {
    cockpit::GamesApiReceiver a, b;
    // Port 0 lets the system pick a free port, and Start returns the one it got, so both receivers
    // can run side by side.
    int pa = a.Start("127.0.0.1", 0, pg->address), pb = b.Start("127.0.0.1", 0, pg->address);
    ASSERT_GT(pa, 0) << a.error();
    ASSERT_GT(pb, 0) << b.error();
    // Later counts are compared with this one, so rows already in the database do not matter.
    int64_t before = cockpit::GamesApiReceiver::Report(pg->address)["sessions"];

    std::string one = Session("device-pg");
    Answer first = PostSession(Base(pa), one), again = PostSession(Base(pb), one);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(again.status, 200) << "a repeat is acknowledged";
    EXPECT_EQ(json::parse(first.body)["stored"], true);
    EXPECT_EQ(json::parse(again.body)["stored"], false);

    // The same sessions posted to both at once: each is stored by exactly one of them.
    std::vector<std::string> sessions;
    // Built once, before the threads start, so both receivers are sent the very same records with
    // the same keys.
    for (int i = 0; i < 40; ++i) sessions.push_back(Session("device-" + std::to_string(i)));
    std::atomic<int> storedAnswers{0}, failures{0};
    // Runs on two threads at once, hence the atomic counters. The "stored" flag adds 1 for a new
    // session and 0 for a repeat.
    auto post = [&](int port) {
        for (const std::string& s : sessions) {
            Answer r = PostSession(Base(port), s);
            if (r.status != 200)
                ++failures;
            else
                storedAnswers += json::parse(r.body)["stored"].get<bool>();
        }
    };
    std::thread ta(post, pa), tb(post, pb);
    ta.join();
    tb.join();
    EXPECT_EQ(failures, 0);
    // 80 posts carry 40 distinct sessions. A session accepted twice would push this above 40, one
    // accepted by neither would pull it below.
    EXPECT_EQ(storedAnswers, 40);
    // 41 is the single session posted first plus the 40 posted by the threads.
    EXPECT_EQ(cockpit::GamesApiReceiver::Report(pg->address)["sessions"].get<int64_t>() - before, 41);
    // The load tool keys its counts by "store", so receivers on one database must report the same
    // value or their sessions would be added up twice.
    json sa = json::parse(Http(Base(pa) + "/stats").body), sb = json::parse(Http(Base(pb) + "/stats").body);
    EXPECT_EQ(sa["store"], sb["store"]) << "one database, one identity";
    EXPECT_EQ(sa["sessions"], sb["sessions"]);
}

TEST_F(SharedPostgres, TheLoadToolFindsEverySessionStoredOnce) {
    cockpit::GamesApiReceiver a, b;
    int pa = a.Start("127.0.0.1", 0, pg->address), pb = b.Start("127.0.0.1", 0, pg->address);
    ASSERT_GT(pa, 0);
    ASSERT_GT(pb, 0);
    TempDir dir;
    // Client c starts at receiver c % 2, so four of the eight clients begin on each. The tool
    // exits with 0 only if nothing was lost or duplicated.
    Process load(Built({GAMES_API_LOAD_BINARY, "--clients", "8", "--sessions", "300", Base(pa), Base(pb)}),
                 dir.path, "load");
    EXPECT_EQ(load.Wait(120), 0) << ReadFile(load.err);
    std::string line = ReadFile(load.out);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        line, m,
        std::regex(R"(^sent (\d+) stored (\d+) lost (\d+) duplicated (\d+) p50_ms ([\d.]+) )"
                   R"(p99_ms ([\d.]+) per_s (\d+)\n$)")))
        << line;
    EXPECT_EQ(m[1], "300");
    EXPECT_EQ(m[2], "300");
    EXPECT_EQ(m[3], "0");
    EXPECT_EQ(m[4], "0");
    // Group 7 is per_s. The latencies in groups 5 and 6 vary by machine, so only their format is
    // checked.
    EXPECT_GT(std::stod(m[7]), 0);
}

TEST_F(SharedPostgres, ADatabaseOfTheSecondVersionIsMigrated) {
    // A database of its own lets the figures below be exact instead of differences.
    std::string second = FreshDatabase("second");
    ASSERT_FALSE(second.empty());
    json old = json::parse(Session("device-v2"));
    // Dollar quoting lets the JSON stand in the SQL without escaping. The received time 1798761600
    // is midnight UTC on 2027-01-01, the day expected in the stats.
    ASSERT_TRUE(Psql(second,
                     "CREATE TABLE schema_version(version INTEGER NOT NULL); INSERT INTO schema_version "
                     "VALUES(2); CREATE TABLE sessions(key TEXT PRIMARY KEY, record TEXT NOT NULL, received "
                     "BIGINT NOT NULL, device_key TEXT); INSERT INTO sessions VALUES('" +
                         old["session"]["key"].get<std::string>() + "', $$" + old.dump() +
                         "$$, 1798761600, 'device-v2')"));
    cockpit::GamesApiReceiver rx;
    int port = rx.Start("127.0.0.1", 0, second);
    ASSERT_GT(port, 0) << rx.error();
    json stats = json::parse(Http(Base(port) + "/stats").body);
    EXPECT_EQ(stats["days"], json::parse(R"([{"day":"2027-01-01","players":1,"sessions":1}])"));
    // Sets, because a level played twice in the session still has one player who reached it.
    std::set<int> expected, counted;
    for (const json& g : old["session"]["games"]) expected.insert(g["level"].get<int>());
    for (const json& l : stats["levels"])
        if (l["reached"] == 1) counted.insert(l["level"].get<int>());
    EXPECT_EQ(counted, expected) << "the stored session's games are counted";
    EXPECT_EQ(stats["ads"][0]["interstitial"], old["session"]["ads_interstitial"].size());
}

TEST(SessionStore, AFileFromTheFirstReceiversIsMigratedAndANewerOneRefused) {
    TempDir dir;
    std::string db = (dir.path / "old.db").string();
    json old = json::parse(Session("device-old"));
    std::string key = old["session"]["key"];
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    // The record sits in single quotes here, so it must not contain an apostrophe.
    std::string sql =
        "CREATE TABLE sessions(key TEXT PRIMARY KEY NOT NULL, record TEXT NOT NULL, received INTEGER NOT "
        "NULL);"
        "INSERT INTO sessions VALUES('" +
        key + "', '" + old.dump() + "', 1767225600);";
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    cockpit::GamesApiReceiver rx;
    int port = rx.Start("127.0.0.1", 0, db);
    ASSERT_GT(port, 0) << rx.error();
    Answer repeat = PostSession(Base(port), old.dump());
    EXPECT_EQ(json::parse(repeat.body)["stored"], false) << "the old row still holds its key";
    // Stopped before the test opens the file itself; the same receiver is started again at the
    // end.
    rx.Stop();

    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    // Returns the first column of the first row as text, or an empty string when there is no row.
    // The text is copied before sqlite3_finalize, which ends the life of SQLite's own buffer.
    auto one = [&](const char* q) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, q, -1, &st, nullptr);
        std::string v =
            sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
        sqlite3_finalize(st);
        return v;
    };
    EXPECT_EQ(one("SELECT version FROM schema_version"), "3");
    EXPECT_EQ(one("SELECT device_key FROM sessions"), "device-old")
        << "the new columns filled from the record";
    EXPECT_EQ(one("SELECT count(*) FROM games"), std::to_string(old["session"]["games"].size()));
    EXPECT_EQ(one("SELECT ads_interstitial FROM sessions"),
              std::to_string(old["session"]["ads_interstitial"].size()));
    EXPECT_EQ(one("SELECT count(*) FROM sessions"), "1");
    sqlite3_exec(raw, "UPDATE schema_version SET version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(raw);

    // A refused start returns -1 and leaves the reason in error().
    EXPECT_EQ(rx.Start("127.0.0.1", 0, db), -1);
    EXPECT_NE(rx.error().find("schema version 99 is newer"), std::string::npos) << rx.error();
}

}  // namespace
