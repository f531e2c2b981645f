// The framework root with analytics over it (ads not linked): analytics' managers found, its part of the
// game's start and finish.
#include "analytics/analyticsmanager.h"
#include "analytics/requestmanager.h"
#include "framework/aresourcesmanager.h"
#include "framework/framework_fixture.h"
#include "framework/vhdatamanager.h"

using namespace Varnholt;
using namespace Varnholt::GameUtils;
using namespace platform;
using fwtest::FrameworkTest;

namespace {
// Reads the stored preference, not a field of the manager; a key never written counts as 0.
int GameCount() {
    return PlayerPrefs::GetInt(VHManager::PLAYER_GAME_COUNT, 0);
}
}  // namespace

TEST_F(FrameworkTest, GameStartsAndFinishesPairUp) {
    VHManager* vh = Build();
    AnalyticsManager* analytics = vh->analyticsManager.get();
    VHDataManager* data = vh->dataManager.get();
    // Reads the session afresh at each call and adds wins to losses, so a finish counted with
    // either result shows up.
    auto finished = [&] { return analytics->GetSession().nb_win + analytics->GetSession().nb_lose; };

    // A finish with no game started: nothing counted or sent.
    vh->OnGameFinished(true);
    EXPECT_EQ(finished(), 0);
    EXPECT_EQ(data->GetLevelPlayed(), 0);

    // Starting level 3 twice: the second start changes nothing.
    vh->OnGameStarted(3);
    vh->OnGameStarted(3);
    EXPECT_TRUE(vh->HasGameStarted());
    EXPECT_EQ(GameCount(), 1);
    // ASSERT, because back() on an empty container is undefined.
    ASSERT_EQ(analytics->GetSession().games.size(), 1u);
    EXPECT_EQ(analytics->GetSession().games.back().level, 3);

    // The second finish carries the opposite result: were it counted, the sum of wins and losses
    // would be 2, not 1.
    vh->OnGameFinished(true);
    vh->OnGameFinished(false);
    EXPECT_FALSE(vh->HasGameStarted());
    EXPECT_EQ(finished(), 1);
    EXPECT_EQ(data->GetLevelPlayed(), 1);
    EXPECT_EQ(data->GetLevelWon(), 1);

    // A lost level raises levels played from 1 to 2 and leaves levels won at 1.
    vh->OnGameStarted(4);
    vh->OnGameFinished(false);
    EXPECT_EQ(GameCount(), 2);
    EXPECT_EQ(data->GetLevelPlayed(), 2);
    EXPECT_EQ(data->GetLevelWon(), 1);
}

TEST_F(FrameworkTest, ReleaseBuildsClearEveryDebugCategory) {
    struct Case {
        bool development;
        int lines;
    };
    for (Case c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.development ? "development" : "release");
        Restart();
        // Lines left from the development case would spoil the release case, which expects 0.
        log->Clear();
        // The flag is static and outlives a case, so each case sets it, before Build().
        VHManager::developmentBuild = c.development;
        config = NewConfig();
        config->activeLogs =
            VHLogCategories::GUResourceLoad | VHLogCategories::GURequests | VHLogCategories::AdMediation;
        config->ABDebugLog = true;
        VHManager* vh = Build();
        // The manager holds this very object, so the checks below read the flags set above.
        EXPECT_EQ(vh->vhConfig.get(), config.get());
        EXPECT_EQ(vh->vhConfig->HasLog(VHLogCategories::AdMediation), c.development);
        EXPECT_EQ(vh->vhConfig->ABDebugLog, c.development);

        // The leading space is part of the message; the loader's message has none, yet its
        // expected line shows one after the prefix.
        vh->requestManager->DebugLog(" GET games");
        auto* loader = GameObject::Create("loader")->AddComponent<AResourcesManager>();
        loader->DebugLog("[Maps/] : 3 Prefab load !");
        EXPECT_EQ(log->Count("[GameUtils - Request] GET games"), c.lines);
        EXPECT_EQ(log->Count("[GameUtils - Ressource Loader] [Maps/]"), c.lines);
    }
}
