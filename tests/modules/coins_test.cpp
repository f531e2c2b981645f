// The coin wallet on the real game: what reaches the store and when, spending, and the Home counter.
#include "core/scene_fixture.h"
#include "modules/coinmodule.h"
#include "platform/tween/tween.h"
#include "platform/ui/text.h"
#include "platform/ui/uisystem.h"

using namespace Varnholt;
using namespace platform;
using flowtest::kDt;
using flowtest::SceneTest;
using flowtest::States;

namespace {

struct CoinsTest : SceneTest {
    static int Saved() { return PlayerPrefs::GetInt(CoinModule::COINS, 0); }
    void Relaunch() {
        EndRun();
        StartRun(0);
    }
    CoinAnimated* counter() const {
        auto* go = GameObject::Find("Scaler");
        return go ? go->GetComponent<CoinAnimated>() : nullptr;
    }
    std::string shown() const { return counter()->_tCoin->text(); }
    float scale() const { return counter()->_scaler->localScale().x; }
};

}  // namespace

// A run's coins live in memory; Home, a pause and a quit write them; a kill (no quit) loses them alone.
TEST_F(CoinsTest, ARunsCoinsReachTheStoreAtHomePauseAndQuitAndAKillLosesOnlyThem) {
    enum class End { Home, Pause, Quit, Kill };
    struct Case {
        const char* name;
        End end;
        int savedAfter;  // 30 before the run, 50 earned in it
    } cases[] = {
        {"home", End::Home, 80}, {"pause", End::Pause, 80}, {"quit", End::Quit, 80}, {"kill", End::Kill, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRun();
        CoinModule::AddCoins(30);
        EXPECT_EQ(Saved(), 30) << "outside play a change is written at once";
        Play();
        CoinModule::AddCoins(20);
        CoinModule::AddCoins(30);
        EXPECT_EQ(CoinModule::Total(), 80);
        EXPECT_EQ(CoinModule::Current(), 50);
        EXPECT_EQ(Saved(), 30) << "nothing written during play";
        std::vector<std::pair<int, int>> raised;  // (previous, total) at each raise
        CoinModule::AddListener([&] { raised.push_back({CoinModule::Previous(), CoinModule::Total()}); });
        switch (c.end) {
            case End::Home:
                game()->SetState(States::Home);
                break;
            case End::Pause:
                engine->ApplicationPause(true);
                break;
            case End::Quit:
                engine->ApplicationQuit();
                break;
            case End::Kill:
                break;
        }
        EXPECT_EQ(Saved(), c.savedAfter);
        if (c.end != End::Kill) {
            // Displays pulse up from what was on disk.
            ASSERT_EQ(raised.size(), 1u);
            EXPECT_EQ(raised[0], std::make_pair(30, 80));
            EXPECT_EQ(CoinModule::Current(), 0);
            EXPECT_EQ(CoinModule::Previous(), 80);
        }
        Relaunch();
        EXPECT_EQ(CoinModule::Total(), c.savedAfter);
        EXPECT_EQ(CoinModule::Current(), 0);
        EndRun();
        std::filesystem::remove_all(dir);
    }
}

TEST_F(CoinsTest, SpendingIsRefusedBelowZeroAndNoChangeLeavesTheBalanceNegative) {
    StartRun();
    CoinModule::AddCoins(50);
    EXPECT_FALSE(CoinModule::TryRemoveCoin(51));
    EXPECT_EQ(CoinModule::Total(), 50);
    EXPECT_EQ(Saved(), 50);
    EXPECT_TRUE(CoinModule::TryRemoveCoin(50));
    EXPECT_EQ(CoinModule::Total(), 0);
    EXPECT_EQ(Saved(), 0);
    EXPECT_FALSE(CoinModule::TryRemoveCoin(1));
    CoinModule::AddCoins(40);
    CoinModule::RemoveCoins(100);
    EXPECT_EQ(CoinModule::Total(), 0);
    EXPECT_EQ(Saved(), 0);

    // During play too: a loss larger than the balance stops at 0, and Home writes 0.
    CoinModule::AddCoins(40);
    Play();
    CoinModule::AddCoins(-70);
    EXPECT_EQ(CoinModule::Total(), 0);
    EXPECT_FALSE(CoinModule::TryRemoveCoin(1));
    EXPECT_EQ(Saved(), 40);
    game()->SetState(States::Home);
    EXPECT_EQ(Saved(), 0);

    // A damaged negative balance in the store reads as 0.
    PlayerPrefs::SetInt(CoinModule::COINS, -25);
    EndRun();
    StartRun(0);
    EXPECT_EQ(CoinModule::Total(), 0);
    EXPECT_FALSE(CoinModule::TryRemoveCoin(1));
}

// On the win or lose screen the run's coins are still only in memory: a change there keeps them.
TEST_F(CoinsTest, AChangeAfterTheRunKeepsTheRunsCoins) {
    StartRun();
    CoinModule::AddCoins(10);
    Play();
    CoinModule::AddCoins(40);
    game()->SetState(States::Lose);
    CoinModule::AddCoins(5);
    EXPECT_EQ(CoinModule::Total(), 55);
    EXPECT_EQ(Saved(), 55);
    game()->SetState(States::Home);
    EXPECT_EQ(Saved(), 55);
    // Saving with nothing changed raises nothing.
    int raises = 0;
    CoinModule::AddListener([&] { ++raises; });
    engine->ApplicationPause(true);
    engine->ApplicationPause(false);
    EXPECT_EQ(raises, 0);
}

// The Home counter: the debug grant's button adds 100, the counter swells from the old balance to the new.
TEST_F(CoinsTest, TheHomeCounterPulsesFromTheOldBalanceToTheNew) {
    // The grant's button shows in a development build only; this test must not depend on the build type.
    const bool saved = GameUtils::VHManager::developmentBuild;
    GameUtils::VHManager::developmentBuild = true;
    StartRun();
    GameUtils::VHManager::developmentBuild = saved;
    ASSERT_TRUE(counter());
    EXPECT_EQ(shown(), "0");
    ASSERT_TRUE(engine->System<UISystem>().ClickByName("bCheatCoin"));
    Frames(1);
    EXPECT_EQ(CoinModule::Total(), 100);
    EXPECT_EQ(Saved(), 100);
    EXPECT_EQ(shown(), "0") << "the old balance while swelling";
    Frames(int(0.0625f / kDt));
    EXPECT_NEAR(scale(), 1.1f, 0.02f) << "halfway to 1.2, linear";
    Frames(int(0.0625f / kDt) + 1);
    EXPECT_EQ(shown(), "100");
    EXPECT_GT(scale(), 1.15f);

    // A loss restarts from the base scale and shrinks.
    EXPECT_TRUE(CoinModule::TryRemoveCoin(30));
    EXPECT_EQ(scale(), 1.f);
    EXPECT_EQ(shown(), "100");
    Frames(int(0.125f / kDt) + 1);
    EXPECT_LT(scale(), 0.85f);
    EXPECT_EQ(shown(), "70");
    Frames(int(0.125f / kDt) + 2);
    EXPECT_NEAR(scale(), 1.f, 1e-4f);
    EXPECT_FALSE(Tween::IsTweening(counter()->_scaler.get()));

    // A plain counter shows the balance at every change, with no pulse.
    GameObject* label = GameObject::Create("Plain", counter()->transform());
    auto* plain = label->AddComponent<Coin>();
    plain->_tCoin = label->AddComponent<Text>();
    Frames(1);
    EXPECT_EQ(plain->_tCoin->text(), "70");
    CoinModule::AddCoins(5);
    EXPECT_EQ(plain->_tCoin->text(), "75");

    // The balance survives a relaunch and is shown at once.
    EndRun();
    StartRun(0);
    EXPECT_EQ(shown(), "75");
}

// The debug grant is a development build's control: a release build hides it.
TEST_F(CoinsTest, AReleaseBuildHidesTheDebugGrant) {
    for (bool development : {true, false}) {
        SCOPED_TRACE(development);
        const bool saved = GameUtils::VHManager::developmentBuild;
        GameUtils::VHManager::developmentBuild = development;
        StartRun();
        GameUtils::VHManager::developmentBuild = saved;
        EXPECT_EQ(engine->System<UISystem>().FindControlObject("bCheatCoin") != nullptr, development);
        EndRun();
        std::filesystem::remove_all(dir);
    }
}
