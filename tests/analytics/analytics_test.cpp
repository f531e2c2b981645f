// Analytics sessions on the real engine, posted over real HTTP to a real games-API receiver on loopback.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <thread>

#include "analytics/abtestingmanager.h"
#include "analytics/analyticsmanager.h"
#include "analytics/mmpmanager.h"
#include "analytics/requestmanager.h"
#include "badserver.h"
#include "framework/framework_fixture.h"
#include "framework/nointernetmanager.h"
#include "framework/vhdatamanager.h"
#include "platform/data/outbox.h"
#include "platform/net/reachability.h"
#include "platform/services/attribution.h"
#include "platform/services/eventlog.h"
#include "receiver.h"

using namespace Varnholt::GameUtils;
using namespace platform;
using nlohmann::json;
using testnet::Answer;
using testnet::BadServer;

namespace {

// Each test gets its own receiver with its own database in the test folder, and the game is
// pointed at it. Tests stop the receiver, slow it down or make it fail, then compare what the
// database holds with what the outbox still keeps.
struct AnalyticsTest : fwtest::FrameworkTest {
    cockpit::GamesApiReceiver rx;
    std::string apiDb;
    // Kept after the receiver stops, so that a test can bring it back at the address the game
    // already uses.
    int port = -1;

    void SetUp() override {
        // The base goes first because the lines below use its folder and its configuration.
        FrameworkTest::SetUp();
        apiDb = (dir / "api.db").string();
        std::filesystem::create_directories(dir);
        // Port 0 lets the system pick a free one, and Start returns it. Nothing positive means
        // that it did not start.
        port = rx.Start("127.0.0.1", 0, apiDb);
        ASSERT_GT(port, 0) << rx.error();
        RequestManager::urlOverride = Base(port);
        // Short limits keep the outage tests quick; a delay of 1200 ms, for example, is well past
        // them.
        config->gamesApiTimeoutMs = 400;
        config->gamesApiConnectTimeoutMs = 400;
    }
    void TearDown() override {
        // The override is static and would send the next test's requests to a receiver that is
        // gone.
        RequestManager::urlOverride.clear();
        rx.Stop();
        FrameworkTest::TearDown();
    }
    // Ends in "/v" because the request manager appends the version number and the path, as in
    // "6/levels".
    static std::string Base(int p) { return "http://127.0.0.1:" + std::to_string(p) + "/v"; }

    // Build alone runs no such frames, so tests that need an open session start here, and tests
    // that count frames exactly call Build.
    VHManager* Launch() {
        VHManager* vh = Build();
        Frames(2);  // the managers' first frame: app record, first session
        return vh;
    }
    // Looked up through the root each time: after a Restart and a new launch it gives the new
    // manager, where a kept reference would not.
    AnalyticsManager& analytics() { return *VHManager::instance->analyticsManager; }

    // Frames (with real time passing for the sockets) until `done` or about 3 s.
    template <class F>
    bool FramesUntil(F done, int milliseconds = 3000) {
        // The default of 3000 gives 300 rounds of one frame and 10 ms of sleep, so slow frames
        // stretch the total. The condition is tested before each round and once more at the end,
        // so it must be free of side effects and the result is its latest state.
        for (int i = 0; i < milliseconds / 10 && !done(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    // Reads the database file and not the running receiver, so it shows what was stored, whatever
    // was posted.
    json Report() { return cockpit::GamesApiReceiver::Report(apiDb); }
    void Background() { engine->ApplicationPause(true); }
    void Foreground() { engine->ApplicationPause(false); }
};

TEST_F(AnalyticsTest, ALostAndAWonLevelArriveInOneSessionAtTheBackground) {
    VHManager* vh = Launch();
    vh->OnGameStarted(1);
    Frames(30);
    vh->OnGameFinished(false);
    vh->OnGameStarted(2);
    Frames(45);
    vh->OnGameFinished(true);
    analytics().InterstitialShow();
    analytics().InterstitialShow();
    analytics().InterstitialClick();
    Background();
    // Both conditions are needed: the receiver stores the session before the game has handled the
    // answer, and until then the outbox still holds the record.
    ASSERT_TRUE(FramesUntil([&] { return Report()["sessions"] == 1 && analytics().outboxSize() == 0; }));

    json r = Report();
    EXPECT_EQ(r["wins"], 1);
    EXPECT_EQ(r["losses"], 1);
    // Games are listed in the order they were started, each with its own result.
    EXPECT_EQ(r["games"], json::parse(R"([{"level":1,"result":"LOSE"},{"level":2,"result":"WIN"}])"));
    EXPECT_EQ(r["ad_shows"], 2);
    EXPECT_EQ(rx.postsSeen(), 1) << "one POST, acknowledged, so no longer kept";
}

TEST_F(AnalyticsTest, TheWireRecordKeepsItsMembersInOrderWithNullsForUnsetStrings) {
    VHManager* vh = Launch();
    vh->OnGameStarted(3);
    Frames(30);  // 0.5 s of game time
    vh->OnGameFinished(true, 12.5f);
    analytics().AddCustomEvent(4);
    analytics().AddCustomEvent(16);  // out of range: not counted
    // The ordered variant keeps the members as written; the plain json type sorts them by name and
    // would hide a changed order.
    auto app = nlohmann::ordered_json::parse(analytics().GetAppJson());
    std::vector<std::string> keys;
    for (auto& [k, v] : app.items()) keys.push_back(k);
    EXPECT_EQ(keys.front(), "device_key");
    EXPECT_EQ(keys.back(), "session");
    EXPECT_EQ(app["device_platform"], 2);
    EXPECT_EQ(app["sdk_version"], "1.36.1");
    const auto& s = app["session"];
    EXPECT_EQ(s["key"].get<std::string>().size(), 36u);
    EXPECT_EQ(s["mediation"], "APPLOVIN");
    EXPECT_EQ(s["tenjin"]["is_init"], false);
    EXPECT_TRUE(s["tenjin"]["campaign_id"].is_null()) << "not set: null";
    // One entry shows both that event 4 was counted once and that event 16 left no trace.
    EXPECT_EQ(s["events"].dump(), R"({"custom_event_4":1})");
    ASSERT_EQ(s["games"].size(), 1u);
    EXPECT_EQ(s["games"][0]["status"], "WIN");
    EXPECT_FLOAT_EQ(s["games"][0]["score"].get<float>(), 12.5f);
    // The 30 frames make 500 ms, and the tolerance of 20 ms is a little more than one frame.
    EXPECT_NEAR(s["games"][0]["playtime"].get<int>(), 500, 20);
    // Validate answers with the reason for a refusal, so an empty text means that the record is
    // accepted.
    EXPECT_EQ(cockpit::GamesApiReceiver::Validate(json::parse(app.dump())), "")
        << "what the game writes, the receiver takes";
}

TEST_F(AnalyticsTest, AGameAcrossTheBackgroundStaysStartedInTheFirstSession) {
    VHManager* vh = Launch();
    vh->OnGameStarted(5);
    Frames(30);
    // The pause closes the session while level 5 is still being played, which fixes its result as
    // START.
    Background();
    Foreground();
    EXPECT_TRUE(analytics().HasSession()) << "a new session on the way back";
    // This loss belongs to a game the new session does not know. It is ignored, not added as a
    // game without a start.
    vh->OnGameFinished(false);
    EXPECT_EQ(analytics().GetSession().nb_lose, 0) << "the new session saw no start";
    EXPECT_TRUE(analytics().GetSession().games.empty());
    // One session, not two: the second is still open and has not been posted.
    ASSERT_TRUE(FramesUntil([&] { return Report()["sessions"] == 1; }));
    json r = Report();
    EXPECT_EQ(r["games"], json::parse(R"([{"level":5,"result":"START"}])"));
    EXPECT_EQ(r["losses"], 0);
}

// What a session end writes, read back from the outbox while the server is down: a game still in
// progress counts in nb_start and has its play time so far; the times and rates are rounded, halves to
// even, never cut.
TEST_F(AnalyticsTest, ASessionEndedMidGameCountsItStartedAndRoundsItsTimes) {
    // With no server the post fails and the record stays in the outbox, where its exact numbers
    // can be read.
    rx.Stop();
    // Build and not Launch, because the two frames Launch runs would be added to the loading time
    // and the frame count.
    VHManager* vh = Build();
    // 2.5 s at 0.25 s a frame is 10 frames. With the 2 and 4 frames of play that makes the 16
    // frames and 3.25 s behind the overall rate.
    engine->RunFrames(AnalyticsManager::TIME_LOAD_NB, 0.25f);  // loading: 2.5 s
    vh->OnGameStarted(1);
    engine->RunFrames(2, 0.125f);
    vh->OnGameFinished(false);
    vh->OnGameStarted(2);
    engine->RunFrames(4, 0.125f);  // playing: 0.75 s in all, level 2 for 0.5 s
    Background();
    // The failed post has to be over before the outbox is read.
    FramesUntil([&] { return vh->requestManager->pendingRequests() == 0; });

    // A second Outbox with the same name and folder opens the same file that the running game
    // uses.
    Outbox kept("analytics-outbox", AnalyticsManager::OUTBOX_CAPACITY);
    ASSERT_TRUE(kept.Open(dir));
    // Asks for two so that an unexpected second record would show up in the count.
    auto records = kept.Oldest(2);
    ASSERT_EQ(records.size(), 1u);
    json s = json::parse(records[0].body)["session"];
    EXPECT_EQ(s["nb_start"], 1) << "level 1 finished, level 2 still going";
    EXPECT_EQ(s["nb_lose"], 1);
    ASSERT_EQ(s["games"].size(), 2u);
    EXPECT_EQ(s["games"][1]["status"], "START");
    EXPECT_NEAR(s["games"][1]["playtime"].get<int>(), 500, 1) << "the game in progress, timed to the end";
    // Level 1 had 2 frames of 0.125 s, which is 250 ms.
    EXPECT_NEAR(s["games"][0]["playtime"].get<int>(), 250, 1);
    EXPECT_EQ(s["time_load"], 2) << "2.5 s: the half goes to the even side";
    EXPECT_EQ(s["time_no_ads"], 1) << "0.75 s rounds up";
    EXPECT_EQ(s["fps"], 5) << "16 frames in 3.25 s: 4.92";
    // 6 frames in 0.75 s of play.
    EXPECT_EQ(s["fps_no_ads"], 8);
    EXPECT_EQ(s["time_ads"], 0);
    // With no ad time there is nothing to divide by, and the rate is given as 0.
    EXPECT_EQ(s["fps_ads"], 0) << "no frame with an ad";
}

TEST_F(AnalyticsTest, EverySessionArrivesExactlyOnceAcrossAnOutage) {
    Launch();
    // Down: nothing listens there.
    int upPort = port;
    rx.Stop();
    // The pause ends and posts a session, and the return opens the next one, so each call produces
    // exactly one more session to deliver.
    auto endSession = [&] {
        Background();
        Foreground();
    };
    endSession();
    // Counting makes sense once the request has failed, since a request under way has not yet
    // decided what happens to its record.
    FramesUntil([&] { return VHManager::instance->requestManager->pendingRequests() == 0; });
    EXPECT_EQ(analytics().outboxSize(), 1u);

    // Slow past the timeout: the answer comes too late, so the session is kept.
    ASSERT_EQ(rx.Start("127.0.0.1", upPort, apiDb), upPort);
    // Three times the 400 ms the game waits. The receiver may still store the record after the
    // game has given up, and that makes a later repeat of it likely.
    rx.SetDelayMs(1200);
    endSession();
    FramesUntil([&] { return VHManager::instance->requestManager->pendingRequests() == 0; });
    EXPECT_EQ(analytics().outboxSize(), 2u);

    // A server error: kept again.
    rx.SetDelayMs(0);
    // Unlike a 400, a server error does not condemn the record, so the outbox grows to three.
    rx.SetForcedStatus(500);
    endSession();
    FramesUntil([&] { return VHManager::instance->requestManager->pendingRequests() == 0; });
    EXPECT_EQ(analytics().outboxSize(), 3u);

    // Up: the next session end sends everything, oldest first.
    rx.SetForcedStatus(0);
    endSession();
    ASSERT_TRUE(FramesUntil([&] { return analytics().outboxSize() == 0; }));
    // Four calls of endSession, four sessions. A record that had already been stored when its
    // answer came too late is recognised when it is sent again and not counted twice.
    EXPECT_EQ(Report()["sessions"], 4) << "each session once, the late one included";
}

TEST_F(AnalyticsTest, SessionsLeftOverArriveAtTheNextLaunch) {
    int upPort = port;
    rx.Stop();
    Launch();
    Background();
    FramesUntil([&] { return VHManager::instance->requestManager->pendingRequests() == 0; });
    EXPECT_EQ(analytics().outboxSize(), 1u);
    // The outbox lies in a file, so its record outlives the end of this run.
    Restart();
    ASSERT_EQ(rx.Start("127.0.0.1", upPort, apiDb), upPort);
    Launch();
    // The new launch has not ended a session of its own, so the one that arrives is the one left
    // over and starting the game was enough to send it.
    ASSERT_TRUE(FramesUntil([&] { return Report()["sessions"] == 1 && analytics().outboxSize() == 0; }));
}

TEST_F(AnalyticsTest, ARefusedRecordIsDroppedWithOneLine) {
    Launch();
    // A 400 says that the record itself is wrong. Sending it again could not help, so it leaves
    // the outbox although nothing was stored.
    rx.SetForcedStatus(400);
    Background();
    ASSERT_TRUE(FramesUntil([&] { return analytics().outboxSize() == 0; }));
    EXPECT_EQ(log->Count("the games API refused a session (HTTP 400)", LogLevel::Warning), 1);
}

TEST_F(AnalyticsTest, DeclinedConsentSendsNothingAndForgetsWhatWaited) {
    int upPort = port;
    rx.Stop();
    VHManager* vh = Launch();
    Background();
    // Opens another session, so that the pause after declining has one to end.
    Foreground();
    FramesUntil([&] { return vh->requestManager->pendingRequests() == 0; });
    ASSERT_EQ(analytics().outboxSize(), 1u);
    // The receiver is reachable again, so finding no posts below is due to the declined consent
    // and not to the outage.
    ASSERT_EQ(rx.Start("127.0.0.1", upPort, apiDb), upPort);
    vh->dataManager->SetGdprAnalytics(false);
    Background();
    Frames(30);
    EXPECT_EQ(rx.postsSeen(), 0);
    // Neither the session that just ended nor the one waiting since the outage is kept.
    EXPECT_EQ(analytics().outboxSize(), 0u);
}

TEST(OutboxTest, BoundedOldestFirstAndKeptAcrossReopening) {
    LogCapture log;
    // The process number keeps test runs going on at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("outbox-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        // The inner scope closes the box, so that what is read afterwards comes from the file.
        Outbox box("box", 3);
        ASSERT_TRUE(box.Open(dir));
        // Three fit: k4 pushes out k1 and k5 pushes out k2, each with its own warning.
        for (int i = 1; i <= 5; ++i) box.Push("k" + std::to_string(i), "u", "b" + std::to_string(i));
        // A repeated key must not push out k3 either, so the number of warnings stays at two.
        box.Push("k5", "u", "again");  // same key: the first copy stays
        EXPECT_EQ(log.Count("dropped the 1 oldest", LogLevel::Warning), 2);
    }
    Outbox box("box", 3);
    ASSERT_TRUE(box.Open(dir));
    // Asking for more than there is gives just what is there.
    auto all = box.Oldest(10);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].key, "k3");
    // The text "b5" proves that the later push under the same key did not replace the first.
    EXPECT_EQ(all[2].body, "b5");
    // Removal goes by the record's id, which Oldest hands out, and not by its key.
    box.Remove(all[0].id);
    EXPECT_EQ(box.size(), 2u);
    std::filesystem::remove_all(dir);
}

// Another process's lock: the records are held in memory (listed and counted like the others), said once,
// and written to the file once the lock goes; one delivered meanwhile is removed there too.
TEST(OutboxTest, RecordsTheFileCannotTakeAreHeldAndWrittenOnceItCan) {
    LogCapture log;
    auto dir = std::filesystem::temp_directory_path() / ("outbox-held-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        Outbox box("box", 10);
        ASSERT_TRUE(box.Open(dir));
        box.Push("k1", "u", "b1");
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "box.db").c_str(), &other), SQLITE_OK);
        // IMMEDIATE takes the write lock at once and not at the first write. A second connection
        // is enough to block the box's writes, while its reads still work.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        box.Push("k2", "u", "b2");
        box.Push("k3", "u", "b3");
        EXPECT_EQ(box.held(), 2u);
        // One record from the file and two from memory.
        EXPECT_EQ(box.size(), 3u);
        auto all = box.Oldest(10);
        ASSERT_EQ(all.size(), 3u);
        // The stored record comes first and the held ones follow in the order they were pushed, so
        // the oldest is still sent first.
        EXPECT_EQ(all[1].key, "k2");
        // Two pushes failed, but the message is given once for the whole stretch.
        EXPECT_EQ(log.Count("held in memory", LogLevel::Warning), 1);
        box.Retry();
        EXPECT_EQ(box.held(), 2u) << "still locked";
        // Ending the transaction releases the lock, and the next Retry can write.
        ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        box.Retry();
        EXPECT_EQ(box.held(), 0u);
        // The id was handed out while k2 was still in memory. It has to stay valid after the
        // record moved to the file, or an answered post could not be cleared and would be sent
        // again.
        box.Remove(all[1].id);  // k2's post was answered after it reached the file
        EXPECT_EQ(box.size(), 2u);
    }
    // A fresh box sees just the file: k1 and k3 are in it, and the delivered k2 is not.
    Outbox box("box", 10);
    ASSERT_TRUE(box.Open(dir));
    auto kept = box.Oldest(10);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].key, "k1");
    EXPECT_EQ(kept[1].key, "k3");
    EXPECT_EQ(log.Count("lost"), 0);
    std::filesystem::remove_all(dir);
}

// A damaged file on a read-only folder cannot be moved aside: said once, though it is tried every second,
// and the records are held meanwhile.
TEST(OutboxTest, ADamagedFileThatCannotBeMovedAsideIsSaidOnce) {
    LogCapture log;
    // mkdtemp writes the chosen name into this text, so it has to be an array that can be changed.
    char tmpl[] = "/tmp/outbox-ro-XXXXXX";
    std::filesystem::path dir = ::mkdtemp(tmpl);
    // These bytes are not a SQLite database, so opening the file must fail.
    std::ofstream(dir / "box.db") << std::string(8192, 'x');
    // Linux ignores the read-only flag while a bind mount is being made, so it takes a second call
    // to set it. A mount also binds a root user, whom plain permission bits would not stop. Where
    // mounting is not permitted, whatever was mounted is undone and the test is skipped.
    if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        ::umount2(dir.c_str(), MNT_DETACH);
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "no read-only mount allowed here";
    }
    {
        Outbox box("box", 10);
        // Open reports the failure, yet the box stays usable and works from memory.
        EXPECT_FALSE(box.Open(dir));
        for (int i = 0; i < 3; ++i) {
            box.Push("k" + std::to_string(i), "u", "b");
            box.Retry();
        }
        EXPECT_EQ(box.held(), 3u);
        EXPECT_EQ(box.Oldest(10).size(), 3u) << "sent all the same";
        EXPECT_EQ(log.Count("cannot be moved aside"), 1);
        // Each removal brings the next record to the front, so taking the first one three times
        // empties the box.
        for (int i = 0; i < 3; ++i) box.Remove(box.Oldest(1)[0].id);  // delivered
    }
    // Checked after the box is gone, so that a message written while closing would be counted too.
    EXPECT_EQ(log.Count("lost"), 0);
    ::umount2(dir.c_str(), MNT_DETACH);
    // Possible just after the unmount, since the read-only mount would refuse the deletion.
    std::filesystem::remove_all(dir);
}

TEST_F(AnalyticsTest, AddressesEscapeEveryValue) {
    // Unescaped, the ampersand would begin a new parameter, the equals sign would blur name and
    // value, and the space would break the address.
    config->gameVhId = "a&b=c d";
    VHManager* vh = Launch();
    std::string url = vh->requestManager->GetUrl("levels", "&x=1");
    // rfind with position 0 tests whether the address begins with this text. The ampersand, equals
    // sign and space appear as %26, %3D and %20.
    EXPECT_EQ(url.rfind(Base(port) + "6/levels?&game_key=a%26b%3Dc%20d&game_version=", 0), 0u) << url;
    EXPECT_NE(url.find("&device_platform=2&device_key="), std::string::npos);
    // The caller's extra part is added unchanged at the end, so a caller has to escape its own
    // values.
    EXPECT_EQ(url.substr(url.size() - 4), "&x=1");
}

// The A/B sample: drawn once per install, whatever the configuration does later.
TEST_F(AnalyticsTest, TheSampleIsDrawnOnceAndKeptAcrossLaunches) {
    config->ABVersion = 3;
    // The blanks around the first name are cut off: the sample is expected as "3-big".
    config->ABSamples = {" big ", "small"};
    std::string first;
    for (int launch = 0; launch < 3; ++launch) {
        if (launch) Restart();
        // Set after the restart and before the launch. The third run has generation 4 but must
        // still report the sample drawn under generation 3.
        config->ABVersion = launch == 2 ? 4 : 3;  // a new generation later on
        VHManager* vh = Launch();
        std::string sample = vh->abTestingManager->GetPlayerSample();
        if (launch == 0) {
            first = sample;
            EXPECT_TRUE(sample == "3-control" || sample == "3-big" || sample == "3-small") << sample;
            EXPECT_EQ(vh->abTestingManager->GetABSamples(),
                      (std::vector<std::string>{"3-control", "3-big", "3-small"}));
        }
        EXPECT_EQ(sample, first);
        // The session record carries the stored sample, not one derived from the current
        // configuration.
        EXPECT_EQ(json::parse(analytics().GetAppJson())["game_ab_testing"], first);
    }
    // Generation 4 now: the stored generation-3 sample no longer counts as this test's.
    EXPECT_FALSE(VHManager::instance->abTestingManager->IsPlayerSampleContains("big"));
    // Cutting two characters removes the "3-" and leaves the bare name, which does not match under
    // generation 4.
    EXPECT_FALSE(VHManager::instance->abTestingManager->IsPlayerSample(first.substr(2)));

    // Whatever was drawn above: a stored "3-big" contains "big" in generation 3 only.
    for (int version : {3, 4}) {
        Restart();
        // Writing the preference before the launch replaces the random draw with a known sample.
        PlayerPrefs::SetString(ABTestingManager::PLAYER_SAMPLE, "3-big");
        config->ABVersion = version;
        VHManager* vh = Launch();
        EXPECT_EQ(vh->abTestingManager->IsPlayerSampleContains("big"), version == 3) << version;
    }
}

// The draw splits [0, 1] into equal slots, the control group first: each sample a third of the time, and
// a value just below an edge takes the slot below it. A fresh manager draws each time; the seed set right
// before it is what the draw reads.
TEST_F(AnalyticsTest, TheDrawGivesEachSampleAnEqualSlotUpToItsEdges) {
    config->ABVersion = 2;
    config->ABSamples = {"big", "small"};
    Launch();
    const std::vector<std::string> names = {"2-control", "2-big", "2-small"};
    std::map<std::string, int> counts;
    int nearEdges = 0;
    const int draws = 3000;
    for (uint64_t seed = 1; seed <= uint64_t(draws); ++seed) {
        // The same seed is set twice: here to learn the value that will be drawn, and below so
        // that the manager draws that very value.
        Random::InitState(seed);
        float r = Random::value();
        // A stored sample would be returned as it is, and no draw would take place.
        PlayerPrefs::DeleteKey(ABTestingManager::PLAYER_SAMPLE);
        GameObject* go = GameObject::Create("AB");
        auto* ab = go->AddComponent<ABTestingManager>();
        Random::InitState(seed);
        std::string sample = ab->GetPlayerSample();
        // Removed at once, so that 3000 managers don't pile up in the scene.
        DestroyImmediate(go);
        ++counts[sample];
        for (float edge : {1.f / 3, 2.f / 3}) {
            if (std::abs(r - edge) > 0.01f) continue;
            ++nearEdges;
            // For the edge at 1/3 the rounded product is 1: values below it belong to slot 0, the
            // control group, and others to slot 1. At 2/3 it is 2, giving slots 1 and 2. Adding
            // 0.5 keeps a product just under a whole number from being cut down.
            int slot = r < edge ? int(edge * 3 + 0.5f) - 1 : int(edge * 3 + 0.5f);
            EXPECT_EQ(sample, names[slot]) << "r " << r << " beside the edge " << edge;
        }
    }
    // The two windows cover about 0.04 of the range, so some 120 of the 3000 draws should fall
    // into them; far fewer would leave the edges untested.
    EXPECT_GT(nearEdges, 20) << "the seeds reach both edges";
    EXPECT_EQ(counts.count(""), 0u) << "every draw below 1 finds a sample";
    // 1000 of each are expected, and 150 more or fewer are allowed.
    for (const std::string& n : names) EXPECT_NEAR(counts[n], draws / 3, draws / 20) << n;
}

TEST_F(AnalyticsTest, ABCases) {
    struct Case {
        std::vector<std::string> samples;
        std::string forced;
        bool development;
        std::string expected;
        std::string line;  // the debug line's end; an empty sample says there is none
    };
    // Without samples the result is empty. In a development build a forced sample wins even when
    // the list does not contain it, and outside one it is ignored.
    for (const Case& c :
         {Case{{}, "", true, "", "none (no A/B samples in the configuration)"},
          Case{{"big"}, "small", true, "1-small", "1-small"}, Case{{}, "small", false, "", ""}}) {
        Restart();
        // A sample stored by the previous case would prevent a new draw.
        PlayerPrefs::DeleteAll();
        config->ABVersion = 1;
        config->ABSamples = c.samples;
        config->ABForcedSample = c.forced;
        VHManager::developmentBuild = c.development;
        VHManager* vh = Launch();
        EXPECT_EQ(vh->abTestingManager->GetPlayerSample(), c.expected);
        // This holds for the empty result too, so an install without a sample is not drawn again
        // later.
        EXPECT_TRUE(vh->abTestingManager->IsSample()) << "the draw happened and is stored";
        // In the last case the text is the bare prefix, so a count of 0 rules out any line of this
        // kind.
        EXPECT_EQ(log->Count("[AB Testing] : " + c.line), c.development ? 1 : 0);
        log->Clear();
    }
}

TEST_F(AnalyticsTest, DeepLinkFieldRules) {
    using Data = SecondaryAttributionSdk::DeeplinkData;
    struct Case {
        Data data;
        bool clicked, first;
        const char* campaign;
    };
    // The word "true" counts in any mixture of upper and lower case, while other words such as
    // "yes" count as false. A field that is missing leaves its flag false.
    for (const Case& c :
         {Case{{{"campaign_id", "c7"}}, false, false, "c7"},
          Case{{{"clicked_tenjin_link", "True"}, {"is_first_session", "yes"}}, true, false, nullptr},
          Case{{{"clicked_tenjin_link", "false"}, {"is_first_session", "TRUE"}}, false, true, nullptr}}) {
        // The manager is made directly, without a launch, since OnDeeplink needs just the data
        // passed to it.
        SecondaryMmpManager m;
        m.OnDeeplink(c.data);
        // An answer of any content marks the data as initialised, even when it names no campaign.
        EXPECT_TRUE(m.attributionData.is_init);
        EXPECT_EQ(m.attributionData.clicked_tenjin_link, c.clicked);
        EXPECT_EQ(m.attributionData.is_first_session, c.first);
        // A missing campaign stays unset and not an empty text, which is what later becomes null
        // in the session record.
        EXPECT_EQ(m.attributionData.campaign_id.has_value(), c.campaign != nullptr);
    }
}

TEST_F(AnalyticsTest, AttributionEventsReachOnlyTheSecondaryServiceOnceStarted) {
    struct Case {
        bool primary, secondary;
        size_t adapters;
        int events;
    };
    for (Case c : {Case{true, true, 2, 1}, Case{true, false, 1, 0}, Case{false, true, 1, 1}}) {
        Restart();
        // The service keeps its state statically, so a restart of the game does not clear what the
        // previous case started.
        SecondaryAttributionSdk::Reset();
        ServiceEventLog::Clear();
        config->MmpPrimary = c.primary;
        config->MmpSecondary = c.secondary;
        config->MmpPrimaryAppToken = "token-not-logged";
        VHManager* vh = Launch();
        MmpManager& mmp = *vh->mmpManager;
        ASSERT_EQ(mmp.mmps().size(), c.adapters);
        if (c.primary) {
            // The order in the list matters where adapters are walked through in turn.
            EXPECT_EQ(mmp.mmps()[0].get(), mmp.primaryMmpManager.get()) << "primary first";
        }
        // Called by hand because no ad unit is configured here that would start attribution.
        mmp.Init();
        Frames(2);  // the deep-link answer arrives
        mmp.SendEvent("3_level_reached");
        int sent = 0;
        // The comparison adds 1 for each matching entry and 0 for the others.
        for (auto& e : ServiceEventLog::Read()) sent += e.event == "3_level_reached";
        // With both services on, the result is 1 and not 2: the primary is started but does not
        // receive the event.
        EXPECT_EQ(sent, c.events);
        json tenjin = json::parse(analytics().GetSessionJson())["tenjin"];
        EXPECT_EQ(tenjin["is_init"], c.secondary) << "filled when the secondary service answered";
        EXPECT_EQ(log->Count("token-not-logged"), 0);
    }
}

}  // namespace

namespace {

// Drives the transfers by polling, for about 2.5 s at most. A request still unfinished gives
// status 0 with the text "never finished", which lets callers tell the test's own limit from an
// error reported by the client.
HttpResponse Wait(Http::Id id) {
    for (int i = 0; i < 500 && !Http::IsDone(id); ++i) {
        Http::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    auto r = Http::Take(id);
    return r ? *r : HttpResponse{0, "", "never finished"};
}

// Goes round the session code and the outbox, so a test can post any text, including a broken one,
// and see the plain answer.
HttpResponse PostSession(int port, const std::string& body) {
    HttpRequest req;
    req.method = "POST";
    req.url = "http://127.0.0.1:" + std::to_string(port) + cockpit::GamesApiReceiver::kSessionPath;
    req.body = body;
    req.headers = {{"Content-Type", "application/json"}};
    return Wait(Http::Send(req));
}

TEST_F(AnalyticsTest, TheReceiverRefusesBadRecordsWithAReasonAndStoresARepeatOnce) {
    Launch();
    std::string good = analytics().GetAppJson();
    json broken = json::parse(good);
    // Takes a valid record and spoils one thing in it, so the reason in the answer can be matched
    // to that one member.
    broken["session"].erase("nb_win");
    json wrongType = json::parse(good);
    wrongType["session"]["games"] = json::array({{{"level", "one"}}});
    struct Case {
        std::string body;
        long status;
        std::string reason;
    };
    // The last two cases send the same text: the second is a repeat of a stored session and must
    // also get 200, or the sender would keep trying.
    for (const Case& c :
         {Case{"{not json", 400, "not JSON"}, Case{broken.dump(), 400, "session.nb_win is missing"},
          Case{wrongType.dump(), 400, "session.games[0].level has the wrong type"}, Case{good, 200, ""},
          Case{good, 200, ""}}) {
        HttpResponse r = PostSession(port, c.body);
        EXPECT_EQ(r.status, c.status) << c.body.substr(0, 40);
        if (!c.reason.empty()) {
            EXPECT_NE(r.body.find(c.reason), std::string::npos) << r.body;
        }
    }
    // The three refused records left nothing in the database.
    EXPECT_EQ(Report()["sessions"], 1) << "the repeat was acknowledged, not stored again";
}

// libcurl is opened by the first request, not at start: a frame's polling before it opens nothing.
TEST(HttpTest, PollingBeforeAnyRequestOpensNoHttpLibrary) {
    auto curlOpen = [] {
        // NOLOAD gives a handle just when the library is already in the process, so asking does
        // not load it. The handle counts as a use and is given back.
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
        if (lib) dlclose(lib);
        return lib != nullptr;
    };
    // The library stays loaded once a request has opened it, so after one the question can no
    // longer be answered.
    if (curlOpen()) GTEST_SKIP() << "a request was sent earlier in this process";
    Http::Poll();
    Http::Drain(10);
    EXPECT_EQ(Http::inFlight(), 0u);
    EXPECT_FALSE(curlOpen()) << "polling opened the HTTP library";
    // The first request opens it and is carried out: a port nobody listens on refuses it, with a reason.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at zero, so bind picks a free one and getsockname reads which. Closing the
    // socket then leaves a port where connections are refused.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    HttpRequest req;
    req.url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
    HttpResponse r = Wait(Http::Send(req));
    EXPECT_TRUE(curlOpen());
    // Status 0 stands for no HTTP answer at all.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error, "");
    EXPECT_NE(r.error, "never finished");
    // Together with the two checks above this leaves a reason that comes from the attempt to
    // connect, not from the test's limit or a failed library load.
    EXPECT_NE(r.error, "the HTTP client could not start");
}

TEST(HttpTest, AServerThatNeverAnswersCostsAFailedRequestNotAStalledCall) {
    // A socket that takes connections (the kernel completes them) and never reads or answers.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Listening without accepting: the connection succeeds, so what runs out is the wait for an
    // answer and not the attempt to connect.
    ASSERT_EQ(::listen(fd, 8), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    HttpRequest req;
    req.url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/v6/analytics/session";
    // Far below the 2.5 s Wait allows, so the client's own limit ends the request first.
    req.timeoutMs = 300;
    Http::Id id = Http::Send(req);
    EXPECT_FALSE(Http::IsDone(id)) << "sending returns before any answer";
    HttpResponse r = Wait(id);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error, "") << "timed out, with a reason";
    EXPECT_NE(r.error, "never finished");
    ::close(fd);
}

TEST_F(AnalyticsTest, SocialSdkStartsOnlyWithAnAppId) {
    struct Case {
        std::string appId;
        int warnings;
        float timeScaleWhenHidden;
    };
    for (const Case& c : {Case{"", 1, 1.f}, Case{"social-app", 0, 0.f}}) {
        Restart();
        SocialSdk::Reset();
        ServiceEventLog::Clear();
        log->Clear();
        config->SocialAppId = c.appId;
        Launch();
        EXPECT_EQ(log->Count("[Social] not init"), c.warnings);
        // The same line exists in the first case, but below the level of a warning.
        EXPECT_EQ(log->Count("[Social] not init", LogLevel::Warning), 0) << "expected while developing";
        int activations = 0;
        for (auto& e : ServiceEventLog::Read()) activations += e.event == "activate_app";
        // Without an app id the start is skipped altogether, so no activation is recorded.
        EXPECT_EQ(activations, c.appId.empty() ? 0 : 1);
        // Hiding the game stops its time when the SDK is running. Without the SDK nothing reacts
        // and the scale stays at 1.
        SocialSdk::SimulateGameShown(false);
        EXPECT_FLOAT_EQ(Time::timeScale(), c.timeScaleWhenHidden);
        SocialSdk::SimulateGameShown(true);
        EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
    }
}

}  // namespace

namespace {

// The connection check asks whether there is a network, never whether our own API answers: the probe goes
// to an address of its own, where any answer, a refusal included, means a network; without one, the
// system's routes answer. --offline still forces the screen.
TEST_F(AnalyticsTest, TheConnectionCheckAsksForANetworkNotForTheGamesApi) {
    // Set again after each launch. The lambda below holds it by reference and so looks at the
    // current screen.
    NoInternetManager* screen = nullptr;
    auto offlineShown = [&] {
        // Asks for a check right now, so the canvas shows the present state and not that of the
        // last periodic check.
        screen->CheckInternet();
        return screen->canvas->activeSelf();
    };
    auto write = [&](const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the path is used.
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    const std::string v4Header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n";
    const std::string v4LoopbackOnly =
        write("route-lo", v4Header + "lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\n");
    // A destination and mask of zero make a default route, which is what distinguishes this table
    // from the one with loopback alone.
    const std::string v4Default =
        write("route-eth", v4Header + "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\n");
    // Link-local addresses exist on an interface without any network behind it, so this route must
    // not count as being online.
    const std::string v6LinkLocal =
        write("route6-ll",
              "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
              "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n");
    const std::string v6Global =
        write("route6-gl",
              "20010db8000000000000000000000000 40 00000000000000000000000000000000 00 "
              "00000000000000000000000000000000 00000100 00000001 00000000 00000001    wlan0\n");
    struct Case {
        const char* name;
        std::string v4, v6;
        bool online;
    } systemCases[] = {
        {"loopback only", v4LoopbackOnly, v6LinkLocal, false},
        {"a default route", v4Default, v6LinkLocal, true},
        {"an IPv6 route", v4LoopbackOnly, v6Global, true},
    };
    config->reachabilityProbeUrl = "";
    for (const Case& c : systemCases) {
        SCOPED_TRACE(c.name);
        Restart();
        // This state is static and survives a restart of the game, so an earlier case's answer
        // would otherwise carry over.
        Reachability::Reset();
        Reachability::SetRouteTables(c.v4, c.v6);
        screen = Launch()->noInternetManager.get();
        ASSERT_TRUE(screen && screen->canvas);
        EXPECT_EQ(offlineShown(), !c.online);
    }

    // A probe address: whatever the host does, it is there. The games API is down all along.
    rx.Stop();
    // The cases run from a refused connection to a proper answer, and all of them must count as a
    // network.
    for (Answer b : {Answer::Refuse, Answer::Reset, Answer::Garbage, Answer::Hang, Answer::NoContent}) {
        SCOPED_TRACE(testnet::Name(b));
        BadServer host(b);
        Restart();
        Reachability::Reset();
        Reachability::SetRouteTables(v4LoopbackOnly, v6LinkLocal);  // offline until the probe says otherwise
        // The launch happens without a probe so that the screen is first seen to be up; taking it
        // down again is then the work of the probe alone.
        config->reachabilityProbeUrl = "";
        screen = Launch()->noInternetManager.get();
        ASSERT_TRUE(offlineShown());
        // Changed while the game is running, so the new address has to be picked up without a
        // restart.
        config->reachabilityProbeUrl = host.url("/generate");
        EXPECT_TRUE(FramesUntil([&] { return !offlineShown(); }, 6000)) << "the probe's answer counts";
    }
    // No answer at all: a name that never resolves.
    Restart();
    Reachability::Reset();
    // The ending .invalid is reserved and does not resolve, so no host can answer.
    config->reachabilityProbeUrl = "http://probe.invalid/";
    screen = Launch()->noInternetManager.get();
    EXPECT_TRUE(FramesUntil([&] { return offlineShown(); }, 6000));

    BadServer host(Answer::NoContent);
    config->reachabilityProbeUrl = host.url();
    Reachability::Reset();
    // Set after Reset, which clears the state, and taken back below so that it does not force
    // later tests offline.
    Reachability::SetForcedOffline(true);
    Frames(30);
    EXPECT_TRUE(offlineShown()) << "--offline wins over a host that answers";
    Reachability::Reset();
}

// 429 and 408 were final refusals ("it is dropped"), and a 5xx waited for the next session end. They are
// tried again, after the server's Retry-After when it gives one, else after a doubling wait.
TEST_F(AnalyticsTest, AnOverloadedServerIsTriedAgainAsItAsks) {
    struct Case {
        const char* status;
        const char* retryAfter;
    } cases[] = {
        {"429 Too Many Requests", "1"}, {"408 Request Timeout", ""}, {"503 Service Unavailable", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Restart();
        // Stopping the receiver frees its port for the busy server, and the game keeps using the
        // same address.
        rx.Stop();
        // The database is emptied for each case, so a count of one session means this case's
        // session.
        std::filesystem::remove(apiDb);
        BadServer busy(Answer::Overloaded, port, c.status, c.retryAfter);
        ASSERT_EQ(busy.port(), port);
        log->Clear();
        Launch();
        Background();  // one session, answered with the status
        // At least one request must have arrived and none may be open; without the first condition
        // the wait could end before anything was sent.
        ASSERT_TRUE(FramesUntil([&] {
            return busy.requests() >= 1 && VHManager::instance->requestManager->pendingRequests() == 0;
        }));
        EXPECT_EQ(analytics().outboxSize(), 1u) << "kept";
        // Gives the port back so that the real receiver can take it.
        busy.Stop();
        ASSERT_EQ(rx.Start("127.0.0.1", port, apiDb), port);
        // No further session end: the retry comes by itself.
        EXPECT_TRUE(
            FramesUntil([&] { return Report()["sessions"] == 1 && analytics().outboxSize() == 0; }, 8000));
        // The log was cleared at the start of the case, so a session given up at any point since
        // would show here.
        EXPECT_EQ(log->Count("dropped"), 0);
    }
}

// An answer of any size was buffered whole: 200 MB of it raised the game's memory from 36 MB to 298 MB.
TEST(HttpTest, AnAnswerIsReadUpToItsBoundAndTheTransferEndedThere) {
    // The second number in statm is the resident size in pages. Multiplied by the page size and
    // divided by 2 to the power of 20 it gives MiB.
    auto residentMb = [] {
        std::ifstream in("/proc/self/statm");
        long size = 0, resident = 0;
        in >> size >> resident;
        return resident * ::sysconf(_SC_PAGESIZE) / (1 << 20);
    };
    LogCapture log;
    BadServer endless(Answer::Endless);
    long before = residentMb();
    HttpRequest req;
    // The query holds a marked value, which lets the last check find out whether the address was
    // logged.
    req.url = endless.url("/v6/analytics/session?device_key=secret-key");
    HttpResponse r = Wait(Http::Send(req));
    EXPECT_EQ(r.status, 200) << "the status came before the body";
    // Tells the caller that the body was cut, since status 200 alone would look like a complete
    // answer.
    EXPECT_TRUE(r.truncated);
    EXPECT_EQ(r.body.size(), Http::kMaxBodyBytes);
    // The margin is far above the 1 MiB bound because loading the HTTP library and its buffers
    // also takes memory.
    EXPECT_LT(residentMb() - before, 32) << "no more than the bound is ever held";
    EXPECT_EQ(log.Count("was larger than 1 MiB; the transfer was ended there", LogLevel::Warning), 1);
    EXPECT_EQ(log.Count("secret-key"), 0) << "the log names the host, not the address";
}

}  // namespace

namespace {

// The saves hold the advertising id: they were 0644 in a 0755 folder. Every file of the game's own in
// the data folder is the owner's alone, and an older install's looser modes are tightened.
TEST_F(AnalyticsTest, TheSavesAndTheirFolderAreTheOwnersAlone) {
    // A common, permissive mask: with it, files come out readable by others unless the game
    // tightens them itself, so the test does not depend on the caller's mask.
    const mode_t oldMask = ::umask(022);
    // Looks at the folder and then at each regular file in it; the text passed in names the stage
    // in a failure message.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(std::filesystem::status(dir).permissions(), std::filesystem::perms::owner_all);
        int files = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            std::string name = e.path().filename().string();
            // The receiver keeps its database in the same folder, and its journals begin with the
            // same name.
            if (!e.is_regular_file() || name.rfind("api.db", 0) == 0) continue;  // the receiver's
            ++files;
            EXPECT_EQ(e.status().permissions(),
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
                << name;
        }
        // A minimum number of files, because an empty folder would pass the loop without a single
        // comparison.
        EXPECT_GE(files, 5) << "prefs.db and its journals, the outbox, events.jsonl";
    };
    VHManager* vh = Launch();
    // Puts the advertising id into the saves, the value these modes are meant to protect.
    vh->dataManager->SetAdvertisingId("ad-id");
    Background();  // a session into the outbox, service events into events.jsonl
    FramesUntil([&] { return analytics().outboxSize() == 0; });
    check("a new install");

    Restart();
    // Gives the existing files the looser modes of an older install.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        std::filesystem::permissions(e.path(), std::filesystem::perms(0644));
    std::filesystem::permissions(dir, std::filesystem::perms(0755));
    Restart();
    Launch();
    Background();
    FramesUntil([&] { return analytics().outboxSize() == 0; });
    // The same files and folder are checked again, so the launch must tighten what is already
    // there and not just what it creates.
    check("an older install");
    ::umask(oldMask);
}

}  // namespace
