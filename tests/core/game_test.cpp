/*
 * Runs the whole game scene through its states, Home, Playing, Lose and Win, and checks what each
 * change does and in which order. Since SetState does its work inside one call, the end result
 * cannot show the order; listeners and menu probes therefore take a snapshot of the scene at each
 * step, and the tests compare those. Other tests cover repeated writes of a state, delayed wins
 * and losses, and which map the next level gets. A test starts a run first, then watches, then
 * changes the state.
 */
#include <vector>

#include "core/scene_fixture.h"

using namespace Varnholt;
using namespace platform;
using flowtest::SceneTest;
using flowtest::States;

namespace {

// What a listener or a menu sees at one moment of a transition.
struct Seen {
    int level = 0, impacts = 0, bomb = 0;
    std::string map, mapLast;
    bool started = false, flyloopPaused = false, loseAsked = false, winAsked = false;
    bool homeShown = false, canvasShown = false;
    // Serves as an address to compare, not to follow, since going Home replaces the map.
    const Map* mapPtr = nullptr;
};

struct GameTest : SceneTest {
    // Reads everything live at the moment of the call, so a snapshot taken inside a transition
    // shows which of its steps have already run.
    Seen Look() const {
        Seen s;
        s.level = level();
        s.impacts = MediumImpacts();
        s.bomb = game()->menuGame->bomb();
        s.map = mapName();
        s.mapLast = mapLastName();
        s.mapPtr = game()->map();
        s.started = vh()->HasGameStarted();
        // With no such effect present the flag reads false, the same as for one that is not
        // paused.
        auto* fly = Effect("Flyloop");
        s.flyloopPaused = fly && fly->isPaused();
        s.loseAsked = EffectPlaying("Lose");
        s.winAsked = EffectPlaying("Win");
        s.homeShown = game()->menuHome->gameObject()->activeSelf();
        Mecha* m = player()->mecha();
        // Each link is checked because a snapshot may be taken while there is no mecha or canvas.
        s.canvasShown = m && m->MechaCanvas && m->MechaCanvas->activeSelf();
        return s;
    }
    // Records what each listener call and each probed menu change sees, keyed "event" or "<menu>+/-".
    std::vector<std::pair<std::string, Seen>> seen;
    // Call it after StartRun, since it hooks into the live game and its menus, and after any
    // set-up transitions, which would otherwise be recorded too.
    void Watch() {
        game()->onStateChange.AddListener([this](States) { seen.emplace_back("event", Look()); });
        auto probe = [this](Component* menu, std::string name) {
            // The name is captured by value: the callback outlives this call and its parameter.
            Probe(menu, [this, name](bool shown) { seen.emplace_back(name + (shown ? "+" : "-"), Look()); });
        };
        probe(game()->menuHome.get(), "home");
        probe(game()->menuGame.get(), "game");
        probe(game()->menuLose.get(), "lose");
        probe(game()->menuWin.get(), "win");
    }
    std::vector<std::string> Order() const {
        std::vector<std::string> out;
        for (auto& [k, s] : seen) out.push_back(k);
        return out;
    }
    // Returns the first snapshot under the key, so a key that occurs twice hides its later one.
    // The reference points into the vector and may dangle once more is recorded.
    const Seen& At(const std::string& key) const {
        for (auto& [k, s] : seen)
            if (k == key) return s;
        // A missing key fails the test but still yields a blank snapshot, so the remaining checks
        // can run.
        ADD_FAILURE() << "nothing seen at " << key;
        static Seen none;
        return none;
    }
    // The order is fixed as home, game, lose, win, whichever menu appeared first; comparing with a
    // single name also proves the other three hidden.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        if (game()->menuHome->gameObject()->activeSelf()) out.push_back("home");
        if (game()->menuGame->gameObject()->activeSelf()) out.push_back("game");
        if (game()->menuLose->gameObject()->activeSelf()) out.push_back("lose");
        if (game()->menuWin->gameObject()->activeSelf()) out.push_back("win");
        return out;
    }
    // The looping flight sound as the mecha's flight would have left it.
    void FlyLoop() { vh()->soundManager->PlayEffect("Flyloop", 1.f, 1.f, true); }
};

using Strings = std::vector<std::string>;

}  // namespace

TEST_F(GameTest, StartUpEntersHomeWithTheLevelsMapAndOnlyTheHomeMenu) {
    StartRun(3);
    // Map numbers start at 0 and levels at 1, so level 3 plays Map2.
    EXPECT_EQ(mapName(), "Map2");
    EXPECT_EQ(game()->map()->transform()->parent(), game()->transform());
    EXPECT_EQ(MapCopies(), 1);
    EXPECT_EQ(Shown(), Strings{"home"});
    EXPECT_TRUE(player()->mecha());
    EXPECT_FALSE(vh()->HasGameStarted());
}

TEST_F(GameTest, PlayingTellsTheFrameworkBeforeHidingMenusThenShowsTheHud) {
    StartRun();
    Watch();
    Play();
    // The listener runs first, so its snapshot still shows the scene as Home left it: game not
    // started, home menu up, canvas hidden.
    EXPECT_EQ(Order(), (Strings{"event", "home-", "game+"}));
    const Seen& ev = At("event");
    EXPECT_FALSE(ev.started);
    EXPECT_TRUE(ev.homeShown);
    EXPECT_FALSE(ev.canvasShown);
    const Seen& hidden = At("home-");  // the menus go after the canvas and the game start
    EXPECT_TRUE(hidden.canvasShown);
    EXPECT_TRUE(hidden.started);
    EXPECT_EQ(GameCount(), 1);
    EXPECT_EQ(Shown(), Strings{"game"});
    // Starting play gives no vibration, so the single impact expected after a loss or win comes
    // from that change.
    EXPECT_EQ(MediumImpacts(), 0);
}

TEST_F(GameTest, LoseVibratesEndsTheGameHidesMenusThenSoundsAndShowsItsMenu) {
    StartRun();
    Play();
    FlyLoop();
    Watch();
    game()->SetState(States::Lose);
    EXPECT_EQ(Order(), (Strings{"event", "game-", "lose+"}));
    const Seen& ev = At("event");
    EXPECT_EQ(ev.impacts, 0);
    EXPECT_TRUE(ev.started);
    EXPECT_TRUE(ev.canvasShown);
    // By the time the game menu hides, the vibration, the hidden canvas and the game's end are
    // done, but the sounds are untouched.
    const Seen& hidden = At("game-");
    EXPECT_EQ(hidden.impacts, 1);
    EXPECT_FALSE(hidden.canvasShown);
    EXPECT_FALSE(hidden.started);
    EXPECT_FALSE(hidden.flyloopPaused);
    EXPECT_FALSE(hidden.loseAsked);
    // The flight loop is paused and the Lose sound asked for between hiding the old menu and
    // showing the new one.
    const Seen& shown = At("lose+");
    EXPECT_TRUE(shown.flyloopPaused);
    EXPECT_TRUE(shown.loseAsked);
    EXPECT_FALSE(EffectPlaying("Win"));
    EXPECT_EQ(Shown(), Strings{"lose"});
    EXPECT_EQ(level(), 1);
    EXPECT_EQ(mapLastName(), "Map0") << "a lost level keeps its map";
}

TEST_F(GameTest, WinListenersSeeTheLevelJustWonThenProgressAdvancesByMapKind) {
    struct Case {
        int level;
        const char* map;
        int levelAfter, bossesAfter;
        bool bossDoneAfter;
        const char* nextMap;
    } cases[] = {
        {1, "Map0", 2, 0, false, "Map1"},
        {6, "Boss0", 6, 1, true, "Map5"},  // the boss of the cycle beaten, the level number stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        // Both cases share one fixture object, so the first case's snapshots must go before At
        // looks up the same keys.
        seen.clear();
        StartRun(c.level);
        ASSERT_EQ(mapName(), c.map);
        Play();
        FlyLoop();
        Watch();
        game()->SetState(States::Win);
        EXPECT_EQ(Order(), (Strings{"event", "game-", "win+"}));
        const Seen& ev = At("event");
        EXPECT_EQ(ev.level, c.level);
        EXPECT_EQ(ev.map, c.map);
        EXPECT_EQ(ev.mapLast, c.map);
        EXPECT_EQ(ev.impacts, 0);
        const Seen& hidden = At("game-");
        EXPECT_EQ(hidden.impacts, 1);
        EXPECT_FALSE(hidden.canvasShown);
        EXPECT_EQ(hidden.mapLast, "") << "forgotten before the menus go";
        // Unlike a loss, a win pauses the flight loop before the menus hide.
        EXPECT_TRUE(hidden.flyloopPaused);
        EXPECT_FALSE(hidden.started);
        EXPECT_FALSE(hidden.winAsked);
        const Seen& shown = At("win+");
        // A win shows its menu before it asks for its sound and before it advances progress, so
        // the menu appears with the old level; both are done when SetState returns.
        EXPECT_FALSE(shown.winAsked);
        EXPECT_EQ(shown.level, c.level);
        EXPECT_TRUE(EffectPlaying("Win"));
        EXPECT_FALSE(EffectPlaying("Lose"));
        // A normal map moves level 1 to 2 and leaves the boss count at 0. A boss map leaves level
        // 6 alone, raises the boss count to 1 and sets the done flag.
        EXPECT_EQ(level(), c.levelAfter);
        EXPECT_EQ(data()->BossLevel(), c.bossesAfter);
        EXPECT_EQ(data()->IsBossLevelDone(), c.bossDoneAfter);
        EXPECT_EQ(Shown(), Strings{"win"});

        // Going Home picks the next map: with the boss done, level 6 now gets Map5 instead of
        // Boss0.
        game()->SetState(States::Home);
        EXPECT_EQ(mapName(), c.nextMap);
        // The case's run is ended and its folder removed before the next pass starts another.
        EndRun();
        std::filesystem::remove_all(dir);
    }
}

TEST_F(GameTest, HomeShowsItsMenuBeforeRebuildingTheMapThenClearsTheHudCounters) {
    StartRun();
    Play();
    // Non-zero counters, so that the later reset to 0 is visible.
    game()->menuGame->SetBomb(3);
    game()->menuGame->SetCharge(2);
    game()->SetState(States::Lose);
    const Map* old = game()->map();
    // An id instead of a pointer, because the old mecha is destroyed and a new one could get the
    // same address.
    uint64_t oldMecha = player()->mecha()->instanceId();
    Watch();
    game()->SetState(States::Home);
    EXPECT_EQ(Order(), (Strings{"event", "lose-", "home+"}));
    // All three moments come before the rebuild, so each still sees the old map and a bomb count
    // of 3.
    for (const char* at : {"event", "lose-", "home+"}) {
        EXPECT_EQ(At(at).mapPtr, old) << at;
        EXPECT_EQ(At(at).bomb, 3) << at;
    }
    EXPECT_NE(game()->map(), old);
    EXPECT_EQ(mapName(), "Map0") << "a retry replays the same template";
    EXPECT_EQ(game()->menuGame->bomb(), 0);
    EXPECT_EQ(game()->menuGame->charge(), 0);
    EXPECT_EQ(Shown(), Strings{"home"});
    // Destruction waits for the end of the frame; counted before it, the old copy could still be
    // included.
    Frames(1);
    EXPECT_EQ(MapCopies(), 1) << "the old copy went at the end of the frame";
    ASSERT_TRUE(player()->mecha());
    EXPECT_NE(player()->mecha()->instanceId(), oldMecha);
    // Passing true includes inactive objects, so a hidden leftover mecha would be counted too.
    EXPECT_EQ(player()->GetComponentsInChildren<Mecha>(true).size(), 1u);
}

TEST_F(GameTest, WritingTheCurrentStateAgainRaisesNothingAndRepeatsNothing) {
    StartRun();
    int events = 0;
    game()->onStateChange.AddListener([&](States) { ++events; });
    struct Snapshot {
        int events, impacts, games, copies, level;
        const Map* map;
        bool started;
        // Compares every member, so a field added to the snapshot is checked without further work.
        bool operator==(const Snapshot&) const = default;
    };
    auto snap = [&] {
        return Snapshot{events,  MediumImpacts(), GameCount(),           MapCopies(),
                        level(), game()->map(),   vh()->HasGameStarted()};
    };
    // Every state of a lost and of a won level, each written twice.
    for (States s : {States::Home, States::Playing, States::Lose, States::Home, States::Playing, States::Win,
                     States::Home}) {
        SCOPED_TRACE(Game::StateName(s));
        game()->SetState(s);
        // Lets deferred work of the first write finish, so that a difference between the snapshots
        // can come only from the second write or its frame.
        Frames(1);
        Snapshot once = snap();
        game()->SetState(s);
        Frames(1);
        EXPECT_TRUE(snap() == once);
        EXPECT_EQ(state(), s);
    }
    // The list has seven states, but the run already starts in Home, so the first entry raises
    // nothing.
    EXPECT_EQ(events, 6);
}

TEST_F(GameTest, DelayedWinAndLoseActOnlyFromPlayingAndOnALaterFrame) {
    StartRun();
    // Outside Playing the calls are ignored, whatever the delay.
    for (States from : {States::Home, States::Lose, States::Win}) {
        if (from == States::Win) Play();
        game()->SetState(from);
        game()->Win(0);
        game()->Lose(0);
        game()->Win(0.5f);
        // Long enough for the half-second delay to run out, so a call that was merely postponed
        // would show.
        Frames(60);
        EXPECT_EQ(state(), from) << Game::StateName(from);
    }
    game()->SetState(States::Home);
    Play();
    // Even a delay of 0 waits for a later frame, so the caller finishes its own work in the
    // Playing state.
    game()->Win(0);
    EXPECT_EQ(state(), States::Playing) << "not inside the call";
    Frames(1);
    EXPECT_EQ(state(), States::Win);
}

TEST_F(GameTest, AcceptedDelayedWinFiresEvenAfterALossInBetween) {
    StartRun();
    Play();
    const float t0 = Time::time();
    // The state is tested when the call is made, not when the delay ends, so this win stays
    // pending through the loss.
    game()->Win(3);
    Frames(30);
    game()->Lose(0);  // the fatal hit, half a second later
    Frames(1);
    ASSERT_EQ(state(), States::Lose);
    EXPECT_EQ(MediumImpacts(), 1);
    std::vector<States> after;
    // Added after the loss, so it records just what follows.
    game()->onStateChange.AddListener([&](States s) { after.push_back(s); });
    ASSERT_TRUE(RunUntil([&] { return state() == States::Win; }, 5));
    // The delay counts from the Win call and may land up to one and a half frames off, because it
    // can fire only on a frame.
    EXPECT_NEAR(Time::time() - t0, 3.f, 1.5f * flowtest::kDt);
    EXPECT_EQ(after, std::vector<States>{States::Win});
    EXPECT_EQ(Shown(), Strings{"win"});
    EXPECT_EQ(level(), 2) << "the late win's effects ran";
}

TEST_F(GameTest, RetryKeepsTheMapEvenWhenDrawnAtRandomAndWinningMovesOn) {
    StartRun(8);  // past the six fixture maps: drawn from ignoreFirstMapRandom (1) up
    const std::string drawn = mapName();
    // A find that may match only at position 0 is a "starts with" test; it also guards the substr
    // and stoi below.
    ASSERT_EQ(drawn.rfind("Map", 0), 0u) << drawn;
    EXPECT_GE(std::stoi(drawn.substr(3)), 1);
    // Several retries, because a single new draw could give the same map by chance.
    for (int retry = 0; retry < 3; ++retry) {
        Play();
        game()->SetState(States::Lose);
        game()->SetState(States::Home);
        EXPECT_EQ(mapName(), drawn);
    }
    // Playing then going Home (the in-game back button) keeps it too; only a win forgets it.
    Play();
    game()->SetState(States::Home);
    EXPECT_EQ(mapName(), drawn);
    Play();
    // A win clears the remembered name, which lets the next Home draw again. The new map may equal
    // the old one, so the test compares it with the remembered name and not with the earlier draw.
    game()->SetState(States::Win);
    EXPECT_EQ(mapLastName(), "");
    game()->SetState(States::Home);
    EXPECT_EQ(level(), 9);
    EXPECT_EQ(mapLastName(), mapName()) << "drawn anew and remembered";
}

// The flow fixture's own promise: a test leaves no folder in the temporary folder, even when a later one
// in the same process uses the store without opening it.
TEST(FlowFixture, LeavesNothingInTheTemporaryFolder) {
    // The empty body makes the fixture a concrete class, so this test can create it and run its
    // set-up and tear-down by hand.
    struct Flow : SceneTest {
        void TestBody() override {}
    };
    std::filesystem::path dir;
    {
        Flow flow;
        flow.SetUp();
        flow.StartRun();
        flow.Frames(3);
        // Copied out because the fixture is gone when the folder is checked.
        dir = flow.dir;
        flow.TearDown();
    }
    // A store that still remembered the removed folder could create it again on this write or on
    // closing.
    PlayerPrefs::SetInt("FLOW_FIXTURE_PROBE", 1);
    PlayerPrefs::DeleteKey("FLOW_FIXTURE_PROBE");
    PlayerPrefs::Close();
    EXPECT_FALSE(std::filesystem::exists(dir)) << dir;
}
