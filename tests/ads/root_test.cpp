// The whole framework root: ads is the framework's top library, so its tests link all three.
#include <fstream>

#include "ads/adsmanager.h"
#include "analytics/analyticsmanager.h"
#include "analytics/mmpmanager.h"
#include "analytics/requestmanager.h"
#include "core/vhbehaviour.h"
#include "framework/framework_fixture.h"
#include "framework/nointernetmanager.h"
#include "framework/settingmanager.h"
#include "framework/vhdatamanager.h"
#include "platform/data/json.h"

using namespace Varnholt;
using namespace Varnholt::GameUtils;
using namespace platform;
using fwtest::FrameworkTest;

TEST_F(FrameworkTest, RootFindsEveryManagerAndTheHiddenSettingsPanel) {
    VHManager* vh = Build();
    // A null root ends the test here, because the lines after it dereference vh.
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

TEST_F(FrameworkTest, PrefabLoadsCleanlyWithTheShippedConfigAndTheRequiredOrder) {
    // Clearing the fixture's configuration leaves the root with the one the prefab itself refers
    // to, and that one is checked below.
    config = nullptr;
    VHManager* vh = Build();
    ASSERT_TRUE(vh);
    // Lines in the data category are taken as complaints from loading the prefab, so even one
    // fails the test and prints its text.
    for (auto& line : log->lines()) EXPECT_NE(line.category, "data") << line.message;
    ASSERT_TRUE(vh->vhConfig) << "the asset the prefab names";
    EXPECT_TRUE(vh->vhConfig->SoundEffect);
    // The raw pointers are compared, not the contents: an equal copy of the configuration would
    // fail here.
    EXPECT_EQ(vh->vhConfig.get(), VHConfig::Create().get()) << "one shared asset";
    // Creation hooks run root first, then the children in their order.
    auto index = [&](const char* name) { return vh->transform()->Find(name)->GetSiblingIndex(); };
    // Sibling order decides creation order. The ads manager starts attribution while it is being
    // created, so the attribution manager has to stand before it.
    EXPECT_LT(index("MmpManager"), index("AdsManager"));
    EXPECT_EQ(vh->transform()->childCount(), 16) << "one object per manager, and the analytics service's";
}

TEST_F(FrameworkTest, TwentiethLaunchEventWaitsForTheAttributionStart) {
    // The lines counted below belong to this category. It is switched on before the first launch,
    // and ClearCategories undoes it at the end because the setting is static.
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
    // The stored number counts earlier launches: with 19 this launch is the 20th and sends, with
    // 18 it is the 19th and does not. The third case has no ad unit, so its event stays queued;
    // the fourth launch sends that one, and the fifth finds the queue empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previousLaunches);
        Restart();
        log->Clear();
        // A case of -1 keeps the preferences, and with them the launch counter and the queued
        // event. The other cases start from a wiped install.
        if (c.previousLaunches >= 0) {
            PlayerPrefs::DeleteAll();
            PlayerPrefs::SetInt(VHManager::PLAYER_LAUNCH_COUNT, c.previousLaunches);
        }
        config = NewConfig();
        // One ad unit is enough to get attribution started; the other tests use a banner or a
        // rewarded unit for the same purpose.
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
    // Two levels were played, yet the queue holds one entry: the event belongs to the first level
    // played and the second call adds nothing.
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
    // Over the two launches this makes four levels played, three of them won, and 3_level_reached
    // goes out once without passing through a later launch.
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
    // Starts the game as if the given number of days had passed on the same install. The clock is
    // moved before Build because the root looks at the date while it starts. The offset counts
    // from the real time, so two calls with 1 give two launches on the same day.
    auto launchOnDay = [&](int day) {
        Restart();
        log->Clear();
        Device::SetClockOffset(std::chrono::duration_cast<std::chrono::seconds>(hours(24 * day)));
        config = NewConfig();
        config->AndroidRewarded = "unit-r";  // something starts the attribution services
        return Build();
    };
    VHManager* vh = launchOnDay(0);
    // The fallback text can't equal a real short date, so a first day that was not stored fails
    // the comparison.
    const std::string first = PlayerPrefs::GetString(VHManager::PLAYER_FIRST_DAY, "NoDate");
    EXPECT_EQ(first, VHManager::ShortDate(Device::Now()));
    EXPECT_FALSE(vh->IsTodayEventSent(1));
    EXPECT_EQ(log->Count("event retention_d1"), 0);

    vh = launchOnDay(1);
    EXPECT_TRUE(vh->IsTodayEventSent(1));
    // The mark is kept in the preferences, so it is still there when the game is started again.
    EXPECT_EQ(PlayerPrefs::GetInt("VH_PLAYER_RETENTION_D1", 0), 1);
    EXPECT_EQ(log->Count("event retention_d1"), 1);

    launchOnDay(1);
    EXPECT_EQ(log->Count("event retention_d1"), 0) << "at most once per install";
    EXPECT_EQ(PlayerPrefs::GetString(VHManager::PLAYER_FIRST_DAY, ""), first);

    // An install that skipped the day after its first launch never sends it.
    Restart();
    // Wiping removes the retention mark as well. With just the first day put back, the distance of
    // two days alone decides that nothing is sent.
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
    // The log was cleared before this launch, so one warning and one Initialize line both belong
    // to it: the unreadable day did not stop the root.
    EXPECT_EQ(log->Count("the stored first day cannot be read", LogLevel::Warning), 1);
    EXPECT_EQ(log->Count("VHManager : Initialize !"), 1);
    Log::ClearCategories();
}

TEST_F(FrameworkTest, UnconfiguredAdsRefuseEveryRequestAtOnce) {
    VHManager* vh = Build();
    AdsManager* ads = vh->adsManager.get();
    // The second round shows that a refusal leaves nothing behind that would change the next
    // answer.
    for (int i = 0; i < 2; ++i) {
        int ran = 0;
        // False means that no ad was shown, not that the action was skipped: it has already run,
        // so a caller must not run it again.
        EXPECT_FALSE(ads->ShowInterstitial([&] { ++ran; }, -1, false));
        EXPECT_EQ(ran, 1) << "the action ran before the call returned";
        int answers = 0;
        // Starts as true so that a callback passing false is the one thing that can make the check
        // below hold.
        bool reward = true;
        EXPECT_FALSE(ads->ShowRewarded([&](bool r) {
            ++answers;
            reward = r;
        }));
        EXPECT_EQ(answers, 1);
        EXPECT_FALSE(reward);
    }
    EXPECT_FALSE(ads->IsInterstitialOrRewardedVisible());
    // Build has already written this same warning once. Without clearing, the count below would
    // mix it with the one from HideBanner.
    log->Clear();
    ads->HideBanner(false);
    EXPECT_EQ(log->Count("[GameUtils][CONFIG][Ads] not init", LogLevel::Warning), 1);
    // The refused requests must leave the game running at normal speed.
    EXPECT_EQ(Time::timeScale(), 1.f);
}

// Every manager of the three libraries reads the configuration; none writes a secret of it.
TEST_F(FrameworkTest, SecretsAreNeverLogged) {
    const std::string secrets[] = {"sdk-KEY-0123456789abcdefghij", "APIKEY0123456789ABCDEFGHIJKLMNOP",
                                   "primary-token-xyz", "social-client-token-42"};
    // The configuration file is written before Build, so its folder has to be made here.
    std::filesystem::create_directories(dir);
    const auto file = dir / "config.json";
    {
        nlohmann::json j = {{"sdkKey", secrets[0]},
                            {"secondaryMmpApiKey", secrets[1]},
                            {"MmpPrimaryAppToken", secrets[2]},
                            {"SocialClientToken", secrets[3]},
                            {"SocialAppId", "app-1"},
                            {"AndroidBanner", "unit-b"},
                            {"activeLogs", 7}};
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // LoadFile reads the file.
        std::ofstream(file) << j.dump();
    }
    // All categories are on, so that a line which is normally suppressed is searched for the
    // values too.
    Log::SetCategories("all");
    config = VHConfig::LoadFile(file.string());
    // Shows that the values really reached the configuration; otherwise not finding them in the
    // log would prove nothing.
    EXPECT_EQ(config->sdkKey, secrets[0]);
    EXPECT_EQ(config->MmpPrimaryAppToken, secrets[2]);
    auto* vh = Build();
    vh->requestManager->DebugLog(" session");
    vh->OnGameStarted(1);
    vh->OnGameFinished(true);
    Frames(5);
    Log::ClearCategories();
    // A nearly empty log would pass the loop below without testing anything.
    ASSERT_GT(log->lines().size(), 3u);
    for (auto& line : log->lines())
        for (auto& s : secrets) EXPECT_EQ(line.message.find(s), std::string::npos) << line.message;
}

TEST_F(FrameworkTest, DeclinedAnalyticsSendsNoAttributionEvent) {
    Log::EnableCategory("mmp");
    config->AndroidBanner = "unit-b";  // an ad unit: the attribution services start
    VHDataManager* data = Build()->dataManager.get();
    // Consent is withdrawn after attribution has started, so the event is stopped by the consent
    // check and not by waiting in the queue.
    data->SetGdprAnalytics(false);
    data->IncrementLevelPlayed(true);
    // The refusal text itself contains "event 1_level_played", and Count looks for a part of a
    // line. The next check therefore expects one match; an event that was really sent would make
    // it two.
    EXPECT_EQ(log->Count("no event 1_level_played: analytics consent declined"), 1);
    EXPECT_EQ(log->Count("event 1_level_played"), 1) << "that line alone";
    Log::ClearCategories();
}

// Analytics sits below ads and reads the consent flow's state through the root's answers, which ads fills.
TEST_F(FrameworkTest, TheSessionRecordCarriesTheConsentFlowOfTheAdsManager) {
    VHManager* vh = Build();
    vh->adsManager->isConsentFlowShown = true;
    vh->adsManager->consentFlowStatus = 2;
    // The first frame opens the session that SessionEnd closes below.
    Frames(1);
    // With this flag SessionEnd prints the record, which is how the test reads it. The flag is
    // static, so it is put back for the tests that follow.
    AnalyticsManager::SHOW_DEBUG = true;
    vh->analyticsManager->SessionEnd();
    AnalyticsManager::SHOW_DEBUG = false;
    EXPECT_EQ(log->Count("\"is_consent_flow_shown\":true"), 1);
    EXPECT_EQ(log->Count("\"consent_flow_status\":2"), 1);
}
