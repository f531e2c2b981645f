#include <climits>

#include "ads/ads.h"
#include "ads/adsmanager.h"
#include "analytics/abtestingmanager.h"
#include "analytics/analyticsmanager.h"
#include "analytics/gdprmanager.h"
#include "analytics/mmpmanager.h"
#include "analytics/requestmanager.h"
#include "analytics/socialmanager.h"
#include "core/vhbehaviour.h"
#include "framework/aresourcesmanager.h"
#include "framework/i18nmanager.h"
#include "framework/nointernetmanager.h"
#include "framework/pushnotificationmanager.h"
#include "framework/ratemanager.h"
#include "framework/settingmanager.h"
#include "framework/soundmanager.h"
#include "framework/vhdatamanager.h"
#include "framework/vibrationmanager.h"
#include "framework_fixture.h"

using namespace Varnholt;
using namespace Varnholt::GameUtils;
using namespace platform;
using fwtest::FrameworkTest;

namespace {
int LaunchCount() {
    return PlayerPrefs::GetInt(VHManager::PLAYER_LAUNCH_COUNT, 0);
}
int GameCount() {
    return PlayerPrefs::GetInt(VHManager::PLAYER_GAME_COUNT, 0);
}
}  // namespace

TEST_F(FrameworkTest, RootFindsEveryManagerAndTheHiddenSettingsPanel) {
    VHManager* vh = Build();
    ASSERT_TRUE(vh);
    EXPECT_TRUE(vh->dataManager && vh->abTestingManager && vh->adsManager && vh->analyticsManager &&
                vh->socialManager && vh->gdprManager && vh->i18nManager && vh->mmpManager &&
                vh->noInternetManager && vh->pushNotificationManager && vh->rateManager &&
                vh->requestManager && vh->soundManager && vh->vibrationManager);
    ASSERT_TRUE(vh->settingManager) << "the hidden panel is searched among inactive objects too";
    EXPECT_FALSE(vh->settingManager->gameObject()->activeInHierarchy());
    EXPECT_EQ(vh->settingManager->gameObject()->transform()->parent(), vh->transform());
    // Both routes to the root lead to the same object.
    EXPECT_EQ(BaseManager::VHMANAGER.get(), vh);
    EXPECT_EQ(VHBehaviour::VHMANAGER.get(), vh);
    EXPECT_FALSE(vh->HasGameStarted());
    EXPECT_EQ(log->Count("[GameUtils] VHManager : Initialize !"), 1);
    // Creation of the unconfigured placeholders, as the configuration asks.
    EXPECT_EQ(log->Count("[GameUtils][CONFIG][Ads] not init", LogLevel::Warning), 1);
    EXPECT_FALSE(vh->noInternetManager->canvas->activeSelf());

    vh->settingManager->Show();
    EXPECT_TRUE(vh->settingManager->gameObject()->activeInHierarchy());
}

TEST_F(FrameworkTest, LookupFindsTheCrossPromotionAmongHiddenObjectsOfAnyRoot) {
    GameObject* other = GameObject::Create("Promo");
    GameObject* box = GameObject::Create("Box", other->transform());
    box->SetActive(false);
    Ads* promo = box->AddComponent<Ads>();
    VHManager* vh = Build();
    EXPECT_EQ(vh->crossPromo(), promo);
    EXPECT_EQ(vh->soundManager->crossPromo(), promo);
    vh->SetCrossPromo(nullptr);  // only the lookup fills it
    EXPECT_EQ(BaseManager::CROSSPROMO.get(), promo);
}

TEST_F(FrameworkTest, PrefabLoadsCleanlyWithTheShippedConfigAndTheRequiredOrder) {
    config = nullptr;
    VHManager* vh = Build();
    ASSERT_TRUE(vh);
    for (auto& line : log->lines()) EXPECT_NE(line.category, "data") << line.message;
    ASSERT_TRUE(vh->vhConfig) << "the asset the prefab names";
    EXPECT_TRUE(vh->vhConfig->SoundEffect);
    EXPECT_EQ(vh->vhConfig.get(), VHConfig::Create().get()) << "one shared asset";
    // Creation hooks run root first, then the children in their order.
    auto index = [&](const char* name) { return vh->transform()->Find(name)->GetSiblingIndex(); };
    EXPECT_LT(index("MmpManager"), index("AdsManager"));
    EXPECT_EQ(vh->transform()->childCount(), 16) << "one object per manager, and the analytics service's";
}

TEST_F(FrameworkTest, SecondRootDestroysItsOwnObjectAndLaunchesOnce) {
    // Two roots in the first scene: both exist before any creation hook runs.
    engine->scene().BeginBatch();
    GameObject* first = BuildFrameworkRoot(config);
    Ref<GameObject> second = BuildFrameworkRoot(NewConfig());
    engine->scene().EndBatch();

    EXPECT_FALSE(second) << "the second root removed its own object during its creation hook";
    ASSERT_EQ(engine->scene().rootGameObjects().size(), 1u);
    EXPECT_EQ(VHManager::instance.get(), first->GetComponent<VHManager>());
    EXPECT_EQ(LaunchCount(), 1);
    EXPECT_EQ(log->Count("VHManager : Initialize !"), 1);
    EXPECT_TRUE(VHManager::instance->soundManager) << "the first root is untouched";

    // A root that a later scene brings along does the same.
    Ref<GameObject> late = BuildFrameworkRoot(NewConfig());
    Frames(1);
    EXPECT_FALSE(late);
    EXPECT_EQ(LaunchCount(), 1);
}

TEST_F(FrameworkTest, LaunchCountGrowsOncePerRunInTheRawPreferences) {
    VHManager* vh = Build();
    EXPECT_EQ(vh->GetPlayerLaunchCount(), 1);
    EXPECT_TRUE(vh->IsFirstTimeAppLaunched());
    Frames(3);

    Restart();
    EXPECT_FALSE(VHManager::instance) << "the last run's root went with its engine";
    vh = Build();
    EXPECT_EQ(LaunchCount(), 2);
    EXPECT_EQ(vh->GetPlayerLaunchCount(), 2);
    EXPECT_FALSE(vh->IsFirstTimeAppLaunched());
    EXPECT_FALSE(PlayerPrefs::HasKey(VHManager::PLAYER_LAUNCH_COUNT + "1")) << "no version suffix";
}

TEST_F(FrameworkTest, LaunchAndGameCountsEditedToTheirEndStayThere) {
    PlayerPrefs::SetInt(VHManager::PLAYER_LAUNCH_COUNT, INT_MAX);
    PlayerPrefs::SetInt(VHManager::PLAYER_GAME_COUNT, INT_MAX);
    VHManager* vh = Build();
    vh->OnGameStarted(1);
    EXPECT_EQ(LaunchCount(), INT_MAX);
    EXPECT_EQ(GameCount(), INT_MAX);
    EXPECT_FALSE(vh->IsFirstTimeAppLaunched());
}

TEST_F(FrameworkTest, GameStartsAndFinishesPairUp) {
    VHManager* vh = Build();
    AnalyticsManager* analytics = vh->analyticsManager.get();
    VHDataManager* data = vh->dataManager.get();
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
    ASSERT_EQ(analytics->GetSession().games.size(), 1u);
    EXPECT_EQ(analytics->GetSession().games.back().level, 3);

    vh->OnGameFinished(true);
    vh->OnGameFinished(false);
    EXPECT_FALSE(vh->HasGameStarted());
    EXPECT_EQ(finished(), 1);
    EXPECT_EQ(data->GetLevelPlayed(), 1);
    EXPECT_EQ(data->GetLevelWon(), 1);

    vh->OnGameStarted(4);
    vh->OnGameFinished(false);
    EXPECT_EQ(GameCount(), 2);
    EXPECT_EQ(data->GetLevelPlayed(), 2);
    EXPECT_EQ(data->GetLevelWon(), 1);
}

// Asked to, the rating popup asks after a won level only, and only where the configuration allows it.
TEST_F(FrameworkTest, TheRatingPopupAsksAfterAWonLevelOnly) {
    struct Case {
        bool allowed, won, asked;
    } cases[] = {{true, false, false}, {true, true, true}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "allowed " << c.allowed << " won " << c.won);
        Restart();
        config->RateBoxShow = c.allowed;
        VHManager* vh = Build();
        Frames(1);
        ASSERT_TRUE(vh->rateManager && vh->rateManager->popup);
        vh->rateManager->OnGameFinished(c.won);
        EXPECT_EQ(vh->rateManager->IsShow(), c.asked);
    }
}

TEST_F(FrameworkTest, ReleaseBuildsClearEveryDebugCategory) {
    struct Case {
        bool development;
        int lines;
    };
    for (Case c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.development ? "development" : "release");
        Restart();
        log->Clear();
        VHManager::developmentBuild = c.development;
        config = NewConfig();
        config->activeLogs =
            VHLogCategories::GUResourceLoad | VHLogCategories::GURequests | VHLogCategories::AdMediation;
        config->ABDebugLog = true;
        VHManager* vh = Build();
        EXPECT_EQ(vh->vhConfig.get(), config.get());
        EXPECT_EQ(vh->vhConfig->HasLog(VHLogCategories::AdMediation), c.development);
        EXPECT_EQ(vh->vhConfig->ABDebugLog, c.development);

        vh->requestManager->DebugLog(" GET games");
        auto* loader = GameObject::Create("loader")->AddComponent<AResourcesManager>();
        loader->DebugLog("[Maps/] : 3 Prefab load !");
        EXPECT_EQ(log->Count("[GameUtils - Request] GET games"), c.lines);
        EXPECT_EQ(log->Count("[GameUtils - Ressource Loader] [Maps/]"), c.lines);
    }
}

// A service without its settings is what a development build expects (no SocialAppId in the shipped
// configuration): one information line; a release build without them is misconfigured and warns. Either
// says each text once, however often the service asks.
TEST_F(FrameworkTest, AnUnconfiguredServiceIsANoteInDevelopmentAWarningInRelease) {
    for (bool development : {true, false}) {
        SCOPED_TRACE(development ? "development" : "release");
        Restart();
        log->Clear();
        VHManager::developmentBuild = development;
        config = NewConfig();
        VHManager* vh = Build();
        vh->NoteUnconfigured("[Social] not init: no SocialAppId in the configuration");
        EXPECT_EQ(log->Count("[GameUtils][CONFIG][Social] not init"), 1);
        EXPECT_EQ(log->Count("[Social] not init", LogLevel::Warning), development ? 0 : 1);
    }
}

TEST_F(FrameworkTest, TwentiethLaunchEventWaitsForTheAttributionStart) {
    Log::EnableCategory("mmp");
    struct Case {
        int previousLaunches;  // -1: the launch after the previous case, on the same install
        bool adUnitConfigured;
        int sent;
        size_t queued;  // events left waiting for a later launch
    };
    // The event is queued by the root and leaves when the ads manager (created later) starts attribution.
    // A launch in which nothing starts them keeps it for the next launch that does.
    const Case cases[] = {
        {19, true, 1, 0}, {18, true, 0, 0}, {19, false, 0, 1}, {-1, true, 1, 0}, {-1, true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previousLaunches);
        Restart();
        log->Clear();
        if (c.previousLaunches >= 0) {
            PlayerPrefs::DeleteAll();
            PlayerPrefs::SetInt(VHManager::PLAYER_LAUNCH_COUNT, c.previousLaunches);
        }
        config = NewConfig();
        if (c.adUnitConfigured) config->AndroidInterstitial = "unit-1";
        VHManager* vh = Build();
        EXPECT_EQ(vh->mmpManager->initialized(), c.adUnitConfigured);
        Frames(2);
        EXPECT_EQ(log->Count("event 20_game_launch"), c.sent);
        EXPECT_EQ(vh->QueuedMmpEvents().size(), c.queued);
    }
    Log::ClearCategories();
}

TEST_F(FrameworkTest, EventsRaisedBeforeTheAttributionStartWaitAndLeaveInOrder) {
    Log::EnableCategory("mmp");
    VHManager* vh = Build();  // no ad unit: nothing starts the attribution services
    vh->dataManager->IncrementLevelPlayed(false);
    vh->dataManager->IncrementLevelPlayed(true);
    EXPECT_EQ(vh->QueuedMmpEvents(), (std::vector<std::string>{"1_level_played"}));
    EXPECT_EQ(log->Count("event 1_level_played"), 0);
    EXPECT_EQ(AnalyticsService::events().size(), 3u) << "the analytics service is not held back";

    Restart();
    log->Clear();
    config = NewConfig();
    config->AndroidBanner = "unit-b";
    vh = Build();
    EXPECT_EQ(log->Count("event 1_level_played"), 1) << "sent once the next launch starts attribution";
    EXPECT_TRUE(vh->QueuedMmpEvents().empty());
    vh->dataManager->IncrementLevelPlayed(true);
    vh->dataManager->IncrementLevelPlayed(true);
    EXPECT_EQ(log->Count("event 3_level_reached"), 1) << "with the services running: at once";

    PlayerPrefs::SetString(VHManager::PLAYER_MMP_QUEUE, "not a list");
    EXPECT_TRUE(vh->QueuedMmpEvents().empty()) << "a damaged queue reads as empty";
    Log::ClearCategories();
}

TEST_F(FrameworkTest, RetentionEventOnlyOnTheDayAfterTheFirstLaunch) {
    Log::EnableCategory("mmp");
    using std::chrono::hours;
    auto launchOnDay = [&](int day) {
        Restart();
        log->Clear();
        Device::SetClockOffset(std::chrono::duration_cast<std::chrono::seconds>(hours(24 * day)));
        config = NewConfig();
        config->AndroidRewarded = "unit-r";  // something starts the attribution services
        return Build();
    };
    VHManager* vh = launchOnDay(0);
    const std::string first = PlayerPrefs::GetString(VHManager::PLAYER_FIRST_DAY, "NoDate");
    EXPECT_EQ(first, VHManager::ShortDate(Device::Now()));
    EXPECT_FALSE(vh->IsTodayEventSent(1));
    EXPECT_EQ(log->Count("event retention_d1"), 0);

    vh = launchOnDay(1);
    EXPECT_TRUE(vh->IsTodayEventSent(1));
    EXPECT_EQ(PlayerPrefs::GetInt("VH_PLAYER_RETENTION_D1", 0), 1);
    EXPECT_EQ(log->Count("event retention_d1"), 1);

    launchOnDay(1);
    EXPECT_EQ(log->Count("event retention_d1"), 0) << "at most once per install";
    EXPECT_EQ(PlayerPrefs::GetString(VHManager::PLAYER_FIRST_DAY, ""), first);

    // An install that skipped the day after its first launch never sends it.
    Restart();
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetString(VHManager::PLAYER_FIRST_DAY, first);
    Device::SetClockOffset(std::chrono::duration_cast<std::chrono::seconds>(hours(48)));
    vh = Build();
    EXPECT_FALSE(vh->IsTodayEventSent(1));

    // A first day stored in a format this device cannot read: no retention, and start-up goes on.
    Restart();
    log->Clear();
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetString(VHManager::PLAYER_FIRST_DAY, "2026-12-22");
    vh = Build();
    EXPECT_FALSE(vh->IsTodayEventSent(1));
    EXPECT_EQ(log->Count("the stored first day cannot be read", LogLevel::Warning), 1);
    EXPECT_EQ(log->Count("VHManager : Initialize !"), 1);
    Log::ClearCategories();
}

TEST_F(FrameworkTest, ShortDatesRoundTripAcrossMonthAndYearEnds) {
    using namespace std::chrono;
    std::chrono::sys_days d;
    ASSERT_TRUE(VHManager::ParseShortDate("12/31/2026", d));
    EXPECT_EQ(VHManager::ShortDate(d + days(1)), "01/01/2027");
    ASSERT_TRUE(VHManager::ParseShortDate("02/28/2028", d));
    EXPECT_EQ(VHManager::ShortDate(d + days(1)), "02/29/2028");
    for (const char* bad : {"NoDate", "13/01/2026", "02/30/2026", "1/2/2026x", ""})
        EXPECT_FALSE(VHManager::ParseShortDate(bad, d)) << bad;
}

TEST_F(FrameworkTest, UnconfiguredAdsRefuseEveryRequestAtOnce) {
    VHManager* vh = Build();
    AdsManager* ads = vh->adsManager.get();
    for (int i = 0; i < 2; ++i) {
        int ran = 0;
        EXPECT_FALSE(ads->ShowInterstitial([&] { ++ran; }, -1, false));
        EXPECT_EQ(ran, 1) << "the action ran before the call returned";
        int answers = 0;
        bool reward = true;
        EXPECT_FALSE(ads->ShowRewarded([&](bool r) {
            ++answers;
            reward = r;
        }));
        EXPECT_EQ(answers, 1);
        EXPECT_FALSE(reward);
    }
    EXPECT_FALSE(ads->IsInterstitialOrRewardedVisible());
    log->Clear();
    ads->HideBanner(false);
    EXPECT_EQ(log->Count("[GameUtils][CONFIG][Ads] not init", LogLevel::Warning), 1);
    EXPECT_EQ(Time::timeScale(), 1.f);
}
