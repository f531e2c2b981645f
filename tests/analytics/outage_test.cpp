// Outages of the outside services, on the whole game binary and the real games-API receiver on loopback:
// an unavailable games API never blocks play, and the outbox delivers every session, exactly once,
// whatever happens to its file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "badserver.h"
#include "platform/data/json.h"
#include "receiver.h"

namespace fs = std::filesystem;
using nlohmann::json;
using testnet::Answer;
using testnet::BadServer;

namespace {

struct OutageTest : ::testing::Test {
    fs::path dir, data, config, apiDb;
    // The connection check's probe: a host that refuses, which means a network is there.
    BadServer probe{Answer::Refuse};

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("outage-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        data = dir / "data";
        apiDb = dir / "api.db";
        fs::create_directories(data);
        // The shipped configuration with a probe address of the test's own.
        std::ifstream in(fs::path(COCKPIT_FIXTURES).parent_path().parent_path() / "assets" /
                         "VHConfigData.json");
        json c = json::parse(in);
        c["reachabilityProbeUrl"] = probe.url();
        config = dir / "config.json";
        std::ofstream(config) << c.dump(2);
    }
    void TearDown() override { fs::remove_all(dir); }

    // One launch: the bot plays `levels` and the game quits (posting its session). `prefix` runs before the
    // game in its shell (a ulimit). The exit code; the game's log in `log`.
    int Play(const std::string& api, const std::string& prefix = "", std::string* log = nullptr,
             int levels = 1) {
        fs::path out = dir / "log.txt";
        std::string game = std::string(COCKPIT_BINARY) + " --headless --autoplay " + std::to_string(levels) +
                           " --seed 1 --data-dir " + data.string() + " --config " + config.string() +
                           " --games-api " + api;
        // The log through a pipe: a file-size limit set for the game must not cut its own log short.
        std::string cmd = "bash -c '(" + prefix + " exec " + game + " 2>&1 >/dev/null) | cat >" +
                          out.string() + "; exit ${PIPESTATUS[0]}'";
        int status = std::system(cmd.c_str());
        if (log) {
            std::ifstream in(out);
            *log = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Base(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/v"; }
    int Sessions() { return cockpit::GamesApiReceiver::Report(apiDb.string())["sessions"].get<int>(); }
    static int Lines(const std::string& log, const std::string& what) {
        int n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    }
};

// The connection check probed the games API's host: with the API down, reset, answering garbage or hung,
// the no-connection screen covered Home and the bot stopped ("the Home screen stayed up for 30 s").
TEST_F(OutageTest, AnUnavailableGamesApiNeverStopsPlayAndItsSessionsArriveLater) {
    for (Answer b : {Answer::Refuse, Answer::Reset, Answer::Garbage, Answer::Hang}) {
        SCOPED_TRACE(testnet::Name(b));
        fs::remove_all(data);
        fs::remove(apiDb);
        std::string log;
        {
            BadServer api(b);
            // Two levels: the second Home comes after the first probe's answer.
            EXPECT_EQ(Play(Base(api.port()), "", &log, 2), 0) << log;
        }
        cockpit::GamesApiReceiver rx;
        int port = rx.Start("127.0.0.1", 0, apiDb.string());
        ASSERT_GT(port, 0) << rx.error();
        EXPECT_EQ(Play(Base(port), "", &log), 0) << log;
        rx.Stop();
        EXPECT_EQ(Sessions(), 2) << "the session of the outage arrives at the next launch";
    }
}

void Exec(const fs::path& db, const char* sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
}

// A damaged outbox was never moved aside (every launch said "cannot be used" and a session ended without
// a server was gone at quit), and a record the file would not take was neither kept nor sent: 0 of 4
// sessions reached a running receiver. Each fault meets a launch; every session arrives, once.
TEST_F(OutageTest, EverySessionIsDeliveredOnceWhateverHappensToTheOutbox) {
    const fs::path box = data / "analytics-outbox.db";
    sqlite3* locker = nullptr;
    struct Case {
        const char* name;
        std::function<void()> fault;  // done to the outbox before the launch that meets it
        bool serverUp;                // whether that launch has a receiver (else its session must wait)
        const char* prefix = "";      // the launch's shell prefix
        const char* line = nullptr;   // the one line the game says about it
    } cases[] = {
        {"damaged", [&] { std::ofstream(box, std::ios::trunc) << std::string(8192, 'x'); }, false, "",
         "moved aside"},
        {"wrong schema",
         [&] {
             fs::remove(box);
             Exec(box, "CREATE TABLE outbox(x); INSERT INTO outbox VALUES(1)");
         },
         false, "", "its table is not an outbox's"},
        {"page damage",
         [&] {
             // The btree pages after the header, overwritten in place: the file still opens.
             std::fstream f(box, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(4096);
             std::string junk(4096, '\xa5');
             f.write(junk.data(), std::streamsize(junk.size()));
         },
         false, "", "moved aside"},
        {"locked",
         [&] {
             ASSERT_EQ(sqlite3_open(box.c_str(), &locker), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(locker, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr,
                                    nullptr, nullptr),
                       SQLITE_OK);
         },
         true, "", "held in memory"},
        {"full disk", [] {}, true, "ulimit -f 0;", "held in memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        fs::remove(apiDb);
        cockpit::GamesApiReceiver rx;
        int port = rx.Start("127.0.0.1", 0, apiDb.string());
        ASSERT_GT(port, 0);
        std::string log;
        ASSERT_EQ(Play(Base(port), "", &log), 0) << log;  // an outbox file exists
        c.fault();
        BadServer down(Answer::Refuse);
        EXPECT_EQ(Play(c.serverUp ? Base(port) : Base(down.port()), c.prefix, &log), 0) << log;
        EXPECT_EQ(Lines(log, c.line), 1) << log;
        if (locker) {
            sqlite3_close(locker);
            locker = nullptr;
        }
        EXPECT_EQ(Play(Base(port), "", &log), 0) << log;
        rx.Stop();
        EXPECT_EQ(Sessions(), 3) << "each launch's session, once";
        EXPECT_EQ(Lines(log, "cannot be used"), 0) << "the next launch uses the file again";
    }
}

}  // namespace
