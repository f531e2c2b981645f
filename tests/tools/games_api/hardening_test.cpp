// The receiver's binary on loopback, tried as an attacker would: bodies too deep or too large, slow and
// idle clients, too many connections, counters out of range, a port someone else holds.
#include <climits>

#include "harness.h"

namespace {

using namespace apitest;

// Puts the receiver under hostile or clumsy load and checks that it refuses what it should and
// goes on serving. Most tests start the built binary through Served, misuse it over raw sockets or
// libcurl, and then post an ordinary session that must be answered 200. The test of counters runs
// the receiver inside the test process instead and reads the totals back with Report. In each test
// the folder is declared before the server, so the server is stopped before its database is
// removed.
TEST(ReceiverAttacked, DeepAndHugeBodiesAreRefusedInBoundedMemoryAndServingGoesOn) {
    TempDir dir;
    Served api(dir.path, "api", {});
    ASSERT_GT(api.port, 0) << ReadFile(api.process->err);

    // At 100 KB this passes the size limit, so the answer is 400 for its depth and not 413.
    std::string deep(100000, '[');
    Answer a = PostSession(api.url, deep);
    EXPECT_EQ(a.status, 400);
    EXPECT_NE(a.body.find("nested deeper than"), std::string::npos) << a.body;
    EXPECT_EQ(PostSession(api.url, Session()).status, 200) << "the next request is served";

    // 50 MB announced: refused from the headers, before the body is read.
    int fd = Connect(api.port);
    // A raw socket, because the point is to announce 52428800 bytes and send none of them; an
    // answer can then rest on the headers alone.
    ASSERT_TRUE(SendAll(fd,
                        "POST /v6/analytics/session HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                        "Content-Length: 52428800\r\n\r\n"));
    bool closed = false;
    std::string answer = ReadUntilClosed(fd, 10, closed);
    close(fd);
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer;

    // 50 MB sent in chunks with no length: counted as it comes, dropped past the limit.
    std::string chunk(1 << 20, ' ');
    std::string body;
    for (int i = 0; i < 50; ++i) body += chunk;
    // The Transfer-Encoding header makes libcurl send the body in chunks and leave out
    // Content-Length, so the server cannot know the size beforehand.
    a = Http(api.url + cockpit::GamesApiReceiver::kSessionPath, &body,
             {"Content-Type: application/json", "Transfer-Encoding: chunked"});
    EXPECT_EQ(a.status, 413) << a.body;
    // This is the process's high-water mark, so it covers every request above, even a peak that
    // has passed. It is read from /proc and needs the process still running.
    EXPECT_LT(api.process->PeakRssMb(), 100.0);
    EXPECT_EQ(PostSession(api.url, Session()).status, 200);
}

TEST(ReceiverAttacked, FiftySlowClientsLeaveRoomForAPlayer) {
    TempDir dir;
    Served api(dir.path, "api", {});
    ASSERT_GT(api.port, 0);
    // Half send their headers a byte at a time, half their body.
    std::vector<int> slow;
    for (int i = 0; i < 50; ++i) {
        int fd = Connect(api.port);
        ASSERT_GE(fd, 0);
        // Odd connections finish their headers and owe 100000 bytes of body; even ones have sent
        // nothing, so the bytes dripped below count as their headers.
        if (i % 2) SendAll(fd, "POST /v6/analytics/session HTTP/1.1\r\nContent-Length: 100000\r\n\r\n");
        slow.push_back(fd);
    }
    std::atomic<bool> done{false};
    std::thread drip([&] {
        while (!done) {
            // MSG_NOSIGNAL turns a write to a connection the server has closed into an error;
            // otherwise SIGPIPE would end the test program.
            for (int fd : slow) send(fd, "X", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    // Time for the first round of bytes to go out, so the slow clients are already busy when the
    // player posts.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Answer a = PostSession(api.url, Session(), 1000);  // the player's post must be answered within 1 s
    done = true;
    // The thread must be joined before the sockets are closed, or it could write to a descriptor
    // number already used for something else. No ASSERT may return early between its start and
    // this line, since destroying a running thread ends the program.
    drip.join();
    EXPECT_EQ(a.status, 200) << "a player's post waits behind no slow client";
    for (int fd : slow) close(fd);
}

TEST(ReceiverAttacked, SlowAndIdleConnectionsAreClosed) {
    TempDir dir;
    Served api(dir.path, "api", {"--idle-timeout", "1", "--header-timeout", "1", "--request-timeout", "1"});
    ASSERT_GT(api.port, 0);
    struct Case {
        const char* what;
        std::string first;  // sent at once; then a byte every 200 ms when `drip`
        bool drip;
    };
    // In the two dripping cases a byte every 200 ms keeps each pause well under the 1 s limits, so
    // only a limit on the whole request can end them. At that pace the body of 100000 bytes would
    // take over five hours.
    for (const Case& c :
         {Case{"a connection that sends nothing", "", false},
          Case{"headers that never end", "POST /v6/analytics/session HTTP/1.1\r\n", false},
          Case{"headers sent a byte at a time", "POST /v6/analytics/session HTTP/1.1\r\nX-Y: ", true},
          Case{"a body sent a byte at a time",
               "POST /v6/analytics/session HTTP/1.1\r\nContent-Type: application/json\r\n"
               "Content-Length: 100000\r\n\r\n",
               true}}) {
        int fd = Connect(api.port);
        ASSERT_GE(fd, 0);
        SendAll(fd, c.first);
        std::atomic<bool> done{false};
        // Stops by itself once a send fails. Without drip it returns at once, but it still has to
        // be joined.
        std::thread drip([&] {
            while (c.drip && !done && send(fd, " ", 1, MSG_NOSIGNAL) == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
        });
        bool closed = false;
        // Whatever the server sends before closing is read and dropped. A reset counts as closed
        // too, which can happen when a dripped byte reaches a connection already shut.
        ReadUntilClosed(fd, 15, closed);
        done = true;
        drip.join();
        EXPECT_TRUE(closed) << c.what << " is cut off";
        close(fd);
    }
}

TEST(ReceiverAttacked, ConnectionsFromOneAddressAreCapped) {
    TempDir dir;
    // Connections idle for 10 s before they are closed: a refused one is closed at once.
    Served api(dir.path, "api", {"--idle-timeout", "10", "--max-connections-per-address", "4"});
    ASSERT_GT(api.port, 0);
    // Four kept-alive connections, each answered once, so the server has surely taken all four.
    std::vector<int> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(Connect(api.port));
        ASSERT_TRUE(SendAll(held.back(), "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n"));
        char buf[512];
        timeval tv{10, 0};
        setsockopt(held.back(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        // Getting a reply proves the server itself took the connection; a successful connect alone
        // shows only that the system's queue did.
        ASSERT_GT(recv(held.back(), buf, sizeof buf, 0), 0) << "connection " << i << " is served";
    }
    // Connect may well succeed here, as the system can complete the handshake before the server
    // decides, so the refusal shows as a close.
    int extra = Connect(api.port);
    bool closed = false;
    // Five seconds is less than the idle timeout of 10, so a close within it comes from the cap
    // and not from idling.
    ReadUntilClosed(extra, 5, closed);
    EXPECT_TRUE(closed) << "a fifth connection from one address is refused";
    close(extra);
    for (int fd : held) close(fd);
    Answer a;
    // Up to 100 tries, 20 ms apart. These posts come from the same address and are themselves
    // subject to the cap until the held connections are released.
    for (int i = 0; i < 100 && a.status != 200; ++i) {  // the server notices the closes on its next turn
        a = PostSession(api.url, Session());
        if (a.status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(a.status, 200) << "freed slots serve again";
}

TEST(ReceiverAttacked, CountersMustBeWholeNumbersWithinAnIntAndSumsDoNotWrap) {
    TempDir dir;
    cockpit::GamesApiReceiver rx;
    std::string db = (dir.path / "api.db").string();
    int port = rx.Start("127.0.0.1", 0, db);
    ASSERT_GT(port, 0) << rx.error();
    std::string base = "http://127.0.0.1:" + std::to_string(port);
    struct Case {
        const char* pointer;
        json value;
        const char* reason;
    };
    // The integers too large lie just past an int (2147483648 is INT_MAX + 1) and far past it.
    // Each reason must name the exact field, with its array index where there is one.
    for (const Case& c : {
             Case{"/session/nb_win", -1, "session.nb_win has the wrong type"},
             Case{"/session/nb_lose", 2147483648LL, "session.nb_lose has the wrong type"},
             Case{"/session/playtime", 1e30, "session.playtime has the wrong type"},
             Case{"/session/events/interstitial_show", -5,
                  "session.events.interstitial_show has the wrong type"},
             Case{"/session/games/0/level", -3, "session.games[0].level has the wrong type"},
             Case{"/session/games/0/playtime", 99999999999LL, "session.games[0].playtime has the wrong type"},
             Case{"/session/ads_interstitial/0/revenue", -0.5,
                  "session.ads_interstitial[0].revenue is negative"},
             Case{"/device_memory_size", -1, "device_memory_size has the wrong type"},
         }) {
        // A fresh valid record for each case, so the one replaced field is the only cause for
        // refusal.
        json record = json::parse(Session());
        record[json::json_pointer(c.pointer)] = c.value;
        Answer a = PostSession(base, record.dump());
        EXPECT_EQ(a.status, 400) << c.pointer;
        EXPECT_NE(a.body.find(c.reason), std::string::npos) << a.body;
    }
    EXPECT_EQ(cockpit::GamesApiReceiver::Report(db)["sessions"], 0) << "nothing refused was stored";

    for (int i = 0; i < 3; ++i) {
        json record = json::parse(Session());
        // INT_MAX itself is still accepted. Three of them make 6442450941, which a 32-bit sum
        // could not hold.
        record["session"]["nb_win"] = INT_MAX;
        record["session"]["events"]["interstitial_show"] = INT_MAX;
        ASSERT_EQ(PostSession(base, record.dump()).status, 200);
    }
    json report = cockpit::GamesApiReceiver::Report(db);
    // The 3LL makes the expected product 64 bits wide too.
    EXPECT_EQ(report["wins"].get<int64_t>(), 3LL * INT_MAX);
    EXPECT_EQ(report["ad_shows"].get<int64_t>(), 3LL * INT_MAX);
}

TEST(ReceiverAttacked, ASecondServerOnATakenPortExitsWithOneLine) {
    TempDir dir;
    Served first(dir.path, "first", {});
    ASSERT_GT(first.port, 0);
    // It gets a database of its own, so the port is the only thing the two servers compete for.
    Process second(
        Built({GAMES_API_BINARY, "--port", std::to_string(first.port), "--db", (dir.path / "b.db").string()}),
        dir.path, "second");
    // Still running after 10 seconds would give -1, and death by a signal 128 or more, so 2 means
    // it ended by itself.
    EXPECT_EQ(second.Wait(10), 2);
    std::string err = ReadFile(second.err);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("127.0.0.1:" + std::to_string(first.port)), std::string::npos) << err;
    EXPECT_NE(err.find("in use"), std::string::npos) << err;
    EXPECT_EQ(PostSession(first.url, Session()).status, 200) << "the first keeps its port";
}

}  // namespace
