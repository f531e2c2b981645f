/*
 * Drives the ad manager on a real engine against the simulated ad service and checks when an ad
 * may show, what happens to game time and music meanwhile, and when the caller's callback runs. A
 * test normally calls Launch, which fills the configuration and builds the framework root, then
 * waits for loads, requests an ad and taps its buttons through the UI. Results are read from the
 * service, the stored counters, the analytics session and the event log. Saved data outlives
 * Restart, so tests that launch more than once either rely on it or measure differences. Forced
 * connectivity, time scale and log categories are global and are put back by the test that changes
 * them.
 */
#include "ads/adsmanager.h"
#include "analytics/gdprmanager.h"

#include "analytics/analyticsmanager.h"
#include "framework/framework_fixture.h"
#include "framework/ratemanager.h"
#include "framework/settingmanager.h"
#include "framework/soundmanager.h"
#include "framework/vhdatamanager.h"
#include "platform/audio/audiosource.h"
#include "platform/input/input.h"
#include "platform/net/reachability.h"
#include "platform/services/eventlog.h"
#include "platform/services/simulatedads.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/uisystem.h"

using namespace Varnholt::GameUtils;
using namespace platform;

namespace {

// Launch writes these ids into the configuration and the readiness checks ask the service for the
// same ones, so both sides must keep using the constants.
constexpr const char* kInter = "inter-1";
constexpr const char* kRewarded = "rewarded-1";
constexpr const char* kBanner = "banner-1";

// The framework root on the real engine with every ad format configured over the simulated service.
struct AdsTest : fwtest::FrameworkTest {
    // Both are null until a launch and point into the root that Build returned. After Restart they
    // must be set again, by another Launch, before use.
    VHManager* vh = nullptr;
    AdsManager* ads = nullptr;

    SimulatedAdService& sim() { return engine->System<SimulatedAdService>(); }

    // Short times keep the runs brief, but their order matters: a rewarded ad can be skipped after
    // 0.5 s, well before its 2 s end, which leaves room for a test to close it early.
    static SimulatedAdSettings Quick() {
        SimulatedAdSettings s;
        s.fill = 1;
        s.latency = 0.1f;
        s.interstitialSeconds = 1;
        s.rewardedSeconds = 2;
        s.rewardedSkipAfter = 0.5f;
        return s;
    }
    // Settings and ids are in place before Build, so the first load already follows them. Fields
    // not written here, such as BannerDisplayOnInit, keep what the test put in the configuration
    // beforehand. Music is started because the pause checks need something that can be paused.
    void Launch(SimulatedAdSettings s = Quick()) {
        config->AndroidInterstitial = kInter;
        config->AndroidRewarded = kRewarded;
        config->AndroidBanner = kBanner;
        config->sdkKey = std::string(86, 'k');
        sim().settings() = s;
        vh = Build();
        ads = vh->adsManager.get();
        vh->soundManager->PlayMusic("Theme");
        Frames(1);
    }
    // Runs frames until both full-screen formats are loaded.
    void UntilLoaded() {
        // A failed ASSERT in a helper returns from the helper only; the calling test goes on. With
        // a fill of 0 or a load error this wait cannot succeed, so such tests use Wait instead.
        ASSERT_TRUE(engine->RunUntil(
            [&] { return sim().IsInterstitialReady(kInter) && sim().IsRewardedAdReady(kRewarded); }, 5));
    }
    // A counter of the analytics session ("interstitial_show", ...), 0 when absent.
    int Counter(const std::string& key) {
        for (const auto& [k, v] : vh->analyticsManager->GetSession().events)
            if (k == key) return v;
        return 0;
    }
    bool MusicPaused() const { return vh->soundManager->musicSource()->isPaused(); }
    // ClickByName only queues the down and the up for the next Input phase, so nothing has reacted
    // until the frames below have run.
    void Click(const char* name) {
        ASSERT_TRUE(engine->System<UISystem>().ClickByName(name)) << name;
        Frames(2);
    }
    // Waits for an ad's close button, then taps it.
    void CloseWhenAllowed() {
        // FindControlObject finds active controls only, so the wait lasts as long as the ad's
        // countdown keeps the button away.
        ASSERT_TRUE(
            engine->RunUntil([&] { return engine->System<UISystem>().FindControlObject("bAdClose"); }, 30));
        Click("bAdClose");
    }
    // Frames of `seconds` real time.
    void Wait(float seconds) { Frames(int(seconds * 60 + 0.5f)); }
};

// The counter `ran` tells the two outcomes apart: a refusal returns false and runs the action
// inside the call, while an accepted request returns true and holds the action until the ad
// closes.
TEST_F(AdsTest, InterstitialPacingRefusesTheFirstThenWaitsTheIntervalOfRealTime) {
    Launch();
    UntilLoaded();
    int ran = 0;
    auto action = [&] { ++ran; };

    EXPECT_FALSE(ads->ShowInterstitial(action)) << "the first request of a run is always refused";
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(ads->ShowInterstitial(action)) << "the 20 s interval since the set-up has not passed";
    EXPECT_EQ(ran, 2);

    // Forced, it shows at once: the game freezes and music pauses exactly while it is up.
    EXPECT_TRUE(ads->ShowInterstitial(action, -1, true));
    EXPECT_EQ(ran, 2) << "the action waits for the close";
    EXPECT_TRUE(MusicPaused());
    // The music is checked straight after the call, but visibility and the frozen time scale only
    // after frames have run.
    Frames(2);
    EXPECT_TRUE(ads->interstitialVisible);
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_TRUE(sim().fullscreenShowing());
    EXPECT_FALSE(engine->System<UISystem>().FindControlObject("bAdClose")) << "not during the countdown";
    CloseWhenAllowed();
    EXPECT_EQ(ran, 3);
    EXPECT_FALSE(ads->interstitialVisible);
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_FALSE(MusicPaused());
    EXPECT_NEAR(ads->delayInterstitial(), 20, 0.1f) << "the countdown restarts at the close";
    // Unscaled time is the clock to measure from, because an ad on screen sets the time scale to 0
    // and scaled time would stand still.
    const float closedAt = Time::unscaledTime();
    EXPECT_EQ(vh->dataManager->GetInterstitialsNb(), 1);
    EXPECT_EQ(Counter("interstitial_show"), 1);

    // A rewarded ad watched meanwhile leaves the countdown alone; the game time it froze does not count.
    UntilLoaded();
    // This ad is watched to its end between the close and the 10 s mark. If it restarted the 20 s
    // countdown, or if frozen time were left out, the remainder below would be more than 20 - 10 =
    // 10.
    ASSERT_TRUE(ads->ShowRewarded([](bool) {}));
    CloseWhenAllowed();
    ASSERT_TRUE(engine->RunUntil([&] { return Time::unscaledTime() - closedAt >= 10; }, 20));
    EXPECT_NEAR(ads->delayInterstitial(), 10, 0.05f) << "real time, rewarded ad and frozen game included";
    EXPECT_FALSE(ads->ShowInterstitial(action)) << "T + 10 s: refused";
    EXPECT_EQ(ran, 4);
    // 21 s is just past the 20 s interval, so this request needs no forcing. The action count
    // stays at 4 until the close makes it 5.
    ASSERT_TRUE(engine->RunUntil([&] { return Time::unscaledTime() - closedAt >= 21; }, 20));
    EXPECT_TRUE(ads->ShowInterstitial(action)) << "T + 21 s with an ad loaded: shown";
    CloseWhenAllowed();
    EXPECT_EQ(ran, 5);
}

// The framework's own managers sit below ads and learn of it only through the root's answers, which ads
// fills: an ad on screen (the settings panel then takes no back key), the debug screen's ad unit lines.
TEST_F(AdsTest, TheFrameworkBelowSeesTheAdOnScreenThroughTheRoot) {
    Launch();
    UntilLoaded();
    SettingManager* settings = vh->settingManager.get();
    settings->Show();
    Frames(1);
    // The key goes through Input like a player's, so whichever screen is entitled to it takes it
    // during the frames that follow.
    auto back = [&] {
        engine->System<Input>().KeyPress("Escape");
        Frames(2);
    };
    settings->OpenMediationDebugger();
    EXPECT_NE(settings->tDebug->text().find("interstitial: ready\nrewarded: ready\nbanner: shown\n"),
              std::string::npos)
        << settings->tDebug->text();
    settings->debugPanel->SetActive(false);

    EXPECT_FALSE(vh->IsAdOnScreen());
    ads->ShowInterstitial();  // the refused first request
    ASSERT_TRUE(ads->ShowInterstitial(nullptr, -1, true));
    Frames(2);
    EXPECT_TRUE(vh->IsAdOnScreen());
    // The same key press is made twice, with the ad up and after its close; only the second may
    // hide the settings panel.
    back();
    EXPECT_TRUE(settings->gameObject()->activeInHierarchy()) << "the key was the ad's";
    CloseWhenAllowed();
    EXPECT_FALSE(vh->IsAdOnScreen());
    back();
    EXPECT_FALSE(settings->gameObject()->activeInHierarchy());
}

// Once the interval has passed, only the first request of the run and an open rating popup stand in the
// way; both run the waiting action at once.
TEST_F(AdsTest, PastTheIntervalTheFirstRequestAndAnOpenRatePopupStillRefuse) {
    Launch();
    UntilLoaded();
    Wait(21);
    // Guards the rest of the test: with the countdown still running, the refusals below would
    // prove nothing about the first request or the popup.
    ASSERT_LE(ads->delayInterstitial(), 0.f);
    int ran = 0;
    auto action = [&] { ++ran; };
    // This call also uses up the refusal of the first request, so the next refusal can only come
    // from the popup.
    EXPECT_FALSE(ads->ShowInterstitial(action)) << "the first request of a run, however late";
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(sim().fullscreenShowing());

    RateManager* rate = vh->rateManager.get();
    ASSERT_TRUE(rate && rate->popup);
    rate->popup->Configure("", "com.varnholt.cockpitrush");
    rate->Show(true);
    ASSERT_TRUE(rate->IsShow());
    EXPECT_FALSE(ads->ShowInterstitial(action)) << "never over the rating popup";
    EXPECT_EQ(ran, 2) << "the action runs at once";
    // Frames are run before looking again, so an ad that came up late, after the refusal, would be
    // noticed.
    Frames(2);
    EXPECT_FALSE(ads->interstitialVisible);
    EXPECT_FALSE(sim().fullscreenShowing());

    // Closing the popup is the only change before the request is repeated, which shows that the
    // popup alone was blocking it.
    Click("bLater");
    ASSERT_FALSE(rate->IsShow());
    EXPECT_TRUE(ads->ShowInterstitial(action)) << "the same request with the popup closed";
    EXPECT_EQ(ran, 2);
    CloseWhenAllowed();
    EXPECT_EQ(ran, 3);
}

// Each row of the table is a complete launch. The return value and the reward are separate
// answers: a display failure returns true, because an ad was loaded, yet the callback gets false.
TEST_F(AdsTest, RewardedCallbackRunsOnceAndSaysTrueOnlyWhenWatchedToTheEnd) {
    struct Case {
        const char* name;
        SimulatedAdSettings::Fail fail;
        float fill;
        const char* closeWith;  // null: no ad comes on screen
        bool reward;
        // What ShowRewarded itself returns; false means the request was refused and the callback
        // has already run.
        bool returns;
        bool noVideo;  // the player is told that no video can be had
    };
    const Case cases[] = {
        {"watched to the end", SimulatedAdSettings::Fail::None, 1, "bAdClose", true, true, false},
        {"closed early", SimulatedAdSettings::Fail::None, 1, "bAdSkip", false, true, false},
        {"nothing loaded", SimulatedAdSettings::Fail::None, 0, nullptr, false, false, true},
        {"display failure", SimulatedAdSettings::Fail::Display, 1, nullptr, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root and a new configuration for each case, so that no loaded ad, notice or
        // visible flag carries over from the previous one.
        Restart();
        config = NewConfig();
        SimulatedAdSettings s = Quick();
        s.fail = c.fail;
        s.fill = c.fill;
        Launch(s);
        // Half a second covers the 0.1 s load. UntilLoaded would fail here in the case with a fill
        // of 0, where nothing ever becomes ready.
        Wait(0.5f);
        // The stored count survives Restart, so only the difference made by this case is compared.
        const int watchedBefore = vh->dataManager->GetRewardedsNb();
        int calls = 0;
        // Starts as the opposite of the expected answer, so a callback that never runs cannot pass
        // the check.
        bool reward = !c.reward;
        bool pausedInCallback = false;
        bool shown = ads->ShowRewarded([&](bool r) {
            ++calls;
            reward = r;
            pausedInCallback = MusicPaused();
        });
        EXPECT_EQ(shown, c.returns);
        if (!c.returns) {
            EXPECT_EQ(calls, 1) << "answered before ShowRewarded returned";
            EXPECT_FALSE(pausedInCallback) << "music was never paused";
        }
        if (c.closeWith) {
            Frames(2);
            EXPECT_TRUE(ads->rewardedVisible);
            EXPECT_EQ(Time::timeScale(), 0.f);
            EXPECT_TRUE(MusicPaused());
            if (std::string(c.closeWith) == "bAdSkip") {
                // 0.6 s lies between the 0.5 s after which skipping is allowed and the 2 s that
                // would earn the reward.
                Wait(0.6f);
                Click("bAdSkip");
            } else {
                CloseWhenAllowed();
            }
        }
        // Long enough for a replacement ad to load in 0.1 s and for a second callback, if there
        // were one, to show up in `calls`.
        Wait(1);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(reward, c.reward);
        EXPECT_FALSE(ads->rewardedVisible);
        EXPECT_EQ(Time::timeScale(), 1.f);
        EXPECT_FALSE(MusicPaused());
        // An ad closed early counts as well: the counter follows ads that came on screen, not
        // rewards given.
        EXPECT_EQ(vh->dataManager->GetRewardedsNb() - watchedBefore, c.closeWith ? 1 : 0);
        if (c.fill > 0) {
            EXPECT_TRUE(sim().IsRewardedAdReady(kRewarded)) << "a new ad loaded after the show";
        }
        ASSERT_TRUE(ads->iNoVideo);
        EXPECT_EQ(ads->iNoVideo->gameObject()->activeInHierarchy(), c.noVideo) << "the notice, a second on";
        // The notice has been up for about a second already, so waiting its whole duration from
        // here takes it past its end.
        Wait(AdsManager::kNoVideoSeconds);
        EXPECT_FALSE(ads->iNoVideo->gameObject()->activeInHierarchy()) << "and gone after its time";
    }
}

// A display failure comes after the request was accepted, so it returns true like a success. The
// caller must still get its action, and the interstitial count must stay at 0 because nothing was
// shown.
TEST_F(AdsTest, ADisplayFailureRunsTheWaitingActionAndReloads) {
    SimulatedAdSettings s = Quick();
    s.fail = SimulatedAdSettings::Fail::Display;
    Launch(s);
    UntilLoaded();
    ads->ShowInterstitial();  // the refused first request
    int ran = 0;
    // The second round shows that a failure leaves the manager able to load and accept a request
    // again.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(ads->ShowInterstitial([&] { ++ran; }, -1, true)) << "an ad was ready";
        Frames(2);
        EXPECT_EQ(ran, i + 1) << "the menu that asked does not wait for ever";
        EXPECT_FALSE(MusicPaused());
        EXPECT_EQ(Time::timeScale(), 1.f);
        EXPECT_FALSE(ads->interstitialVisible);
        ASSERT_TRUE(engine->RunUntil([&] { return sim().IsInterstitialReady(kInter); }, 2)) << "reloaded";
    }
    EXPECT_EQ(vh->dataManager->GetInterstitialsNb(), 0);
}

// The first loads fail within the 0.3 s wait, and the log is cleared after them. The next 4.3 s
// then hold two retries of each format, at roughly 2 s and 4 s; a third would fall near 6 s.
TEST_F(AdsTest, LoadFailuresRetryEveryTwoSecondsOfGameTime) {
    // The load lines counted below belong to this category. It is cleared again at the end so that
    // later tests do not inherit it.
    Log::EnableCategory("ad-mediation");
    SimulatedAdSettings s = Quick();
    s.fail = SimulatedAdSettings::Fail::LoadError;
    Launch(s);
    Wait(0.3f);  // initialised, first loads failed
    log->Clear();
    Wait(4.3f);
    EXPECT_EQ(log->Count("load INTER"), 2);
    EXPECT_EQ(log->Count("load REWARDED"), 2);
    EXPECT_EQ(log->Count("load failed INTER: network error"), 2);
    EXPECT_FALSE(ads->ShowInterstitial()) << "nothing loaded: refused";
    log->Clear();
    // Five seconds of frames would hold two more retries if they ran on real time; with game time
    // stopped there must be none.
    Time::SetTimeScale(0);  // frozen: the retries wait
    Wait(5);
    EXPECT_EQ(log->Count("load INTER"), 0);
    // The time scale is global, so it is put back before the test ends.
    Time::SetTimeScale(1);
    Log::ClearCategories();
}

// Without a connection no ad request gets through, as with a real service: nothing fills (the banner
// included) until the connection is back, and then the retries load.
TEST_F(AdsTest, OfflineNothingLoadsAndTheRetriesLoadOnceTheConnectionIsBack) {
    // Set before the launch, so that the very first loads already find no connection.
    Reachability::SetForcedOffline(true);
    Launch();
    // Three seconds take in the first load and the retry about 2 s later, so both are seen to
    // fail.
    Wait(3);
    EXPECT_FALSE(sim().IsInterstitialReady(kInter));
    EXPECT_FALSE(sim().IsRewardedAdReady(kRewarded));
    EXPECT_FALSE(ads->ShowRewarded([](bool) {}));
    Reachability::SetForcedOffline(false);
    // No new request is made here: the pending retry, at most about 2 s away, has to do the
    // loading. Should the wait fail, only the helper returns, so the reset below still runs.
    UntilLoaded();
    Reachability::Reset();
}

// HideBanner receives the start value, so each round flips the banner: shown at start, then
// hidden; hidden at start, then shown. The order of the rounds matters, as the last one must leave
// the banner visible for the tap after the loop.
TEST_F(AdsTest, BannerShowsAtStartWhenConfiguredAndFollowsHideBanner) {
    for (bool onInit : {true, false}) {
        SCOPED_TRACE(onInit);
        Restart();
        config = NewConfig();
        config->BannerDisplayOnInit = onInit;
        Launch();
        Wait(0.5f);
        EXPECT_EQ(sim().bannerShowing(), onInit);
        EXPECT_EQ(ads->iBanner->gameObject()->activeSelf(), onInit);
        ads->HideBanner(onInit);
        EXPECT_EQ(sim().bannerShowing(), !onInit);
        EXPECT_EQ(ads->iBanner->gameObject()->activeSelf(), !onInit);
        EXPECT_EQ(engine->System<UISystem>().FindControlObject("AdBanner") != nullptr, !onInit);
    }
    // A tap on the banner is a click, reported to the session.
    Click("AdBanner");
    Frames(1);
    EXPECT_EQ(Counter("banner_click"), 1);
    EXPECT_GE(Counter("banner_show"), 1);
}

// Reads everything logged since the last Clear, so the sizes compared in the test below are
// running totals.
std::vector<ServiceEvent> Impressions() {
    std::vector<ServiceEvent> out;
    for (auto& e : ServiceEventLog::Read())
        if (e.service == "analytics" && e.event == "ad_impression") out.push_back(e);
    return out;
}

// Sums are kept under format, network and country joined together: "BANNER", "N" and "FR" give
// "BANNERNFR". Four payments of 0.00003 make 0.00006 before the restart, then 0.00009, then
// 0.00012, which is the first sum to reach 0.0001. It is reported whole and its key is removed.
TEST_F(AdsTest, SmallRevenuesAccumulateAcrossLaunchesUntilTheThreshold) {
    auto info = [](const char* format, double revenue) {
        AdInfo i;
        i.adUnitId = "unit";
        i.adFormat = format;
        i.networkName = "N";
        i.revenue = revenue;
        return i;
    };
    Launch();
    Wait(0.5f);  // initialised: the country is known (FR)
    ServiceEventLog::Clear();
    ads->OnAdRevenuePaidEventAnalytics("unit", info("BANNER", 0.00003));
    ads->OnAdRevenuePaidEventAnalytics("unit", info("BANNER", 0.00003));
    EXPECT_TRUE(Impressions().empty());
    EXPECT_NEAR(vh->dataManager->GetCinderRevenue().at("BANNERNFR"), 0.00006, 1e-12);
    // The sum has to be in the preferences already at this point, since the restart below
    // continues from what was stored.
    EXPECT_NE(PlayerPrefs::GetString("CINDER_REVENUE1").find("BANNERNFR"), std::string::npos);

    Restart();
    Launch();
    Wait(0.5f);
    ads->OnAdRevenuePaidEventAnalytics("unit", info("BANNER", 0.00003));
    EXPECT_TRUE(Impressions().empty());
    ads->OnAdRevenuePaidEventAnalytics("unit", info("INTER", 0.00003));  // another format: its own key
    ads->OnAdRevenuePaidEventAnalytics("unit", info("BANNER", 0.00003));
    auto events = Impressions();
    ASSERT_EQ(events.size(), 1u) << "the fourth small banner impression reaches 0.0001";
    const auto& p = events[0].params;
    // The keys are collected in iteration order, so the comparison fixes the order of the
    // parameters as well as their names.
    std::vector<std::string> keys;
    for (auto it = p.begin(); it != p.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format",
                                              "value", "currency"}));
    EXPECT_EQ(p["ad_platform"], "AppLovin");
    EXPECT_EQ(p["ad_format"], "BANNER");
    EXPECT_NEAR(p["value"].get<double>(), 0.00012, 1e-12);
    EXPECT_EQ(p["currency"], "USD");
    // Taken while only the interstitial sum is carried. The later comparisons with it show that
    // payments reported at once, and sums that complete, leave no entry behind and do not touch
    // this one.
    auto stored = vh->dataManager->GetCinderRevenue();
    EXPECT_FALSE(stored.count("BANNERNFR"));
    EXPECT_NEAR(stored.at("INTERNFR"), 0.00003, 1e-12);

    ads->OnAdRevenuePaidEventAnalytics("unit", info("REWARDED", 0.002));
    EXPECT_EQ(Impressions().size(), 2u) << "a large impression is reported at once";
    EXPECT_EQ(vh->dataManager->GetCinderRevenue(), stored) << "and the carried sums stay as they were";
    // Exactly the threshold counts, alone or as a sum (0.00005 doubled is 0.0001 in binary too).
    ads->OnAdRevenuePaidEventAnalytics("unit", info("REWARDED", AdsManager::kRevenueThreshold));
    EXPECT_EQ(Impressions().size(), 3u) << "an impression of exactly the threshold";
    ads->OnAdRevenuePaidEventAnalytics("unit", info("MREC", 0.00005));
    EXPECT_EQ(Impressions().size(), 3u);
    // The first 0.00005 was only carried; this one brings the sum to exactly 0.0001, which is
    // reported and then removed.
    ads->OnAdRevenuePaidEventAnalytics("unit", info("MREC", 0.00005));
    EXPECT_EQ(Impressions().size(), 4u) << "a carried sum reaching exactly the threshold";
    EXPECT_EQ(vh->dataManager->GetCinderRevenue(), stored);

    // A real impression: one session record of its format, whatever its size.
    UntilLoaded();
    // Uses up the refusal of the first request in this launch; the forced one after it is the ad
    // that is shown and paid.
    ads->ShowInterstitial();
    ads->ShowInterstitial(nullptr, -1, true);
    CloseWhenAllowed();
    auto& session = vh->analyticsManager->GetSession();
    ASSERT_EQ(session.ads_interstitial.size(), 1u);
    EXPECT_EQ(session.ads_interstitial[0].country_code, "FR");
    EXPECT_EQ(session.ads_interstitial[0].ad_unit_id, kInter);
    EXPECT_GT(session.ads_interstitial[0].revenue, 0.f);
    EXPECT_FALSE(session.ads_banner.empty()) << "the banner shown at start was paid too";
}

// With no consent dialog for the user, the privacy button falls back to the configured page.
// Clearing the log after start-up lets the test demand exactly one event, the one that opens the
// browser.
TEST_F(AdsTest, PrivacyButtonOpensThePolicyPageWhereNoConsentDialogApplies) {
    SimulatedAdSettings s = Quick();
    s.consentDialogApplies = false;
    config->dataPrivacyUrl = "https://privacy.example.com/p";
    Launch(s);
    Wait(0.5f);
    ServiceEventLog::Clear();
    ads->DisplayGDPR();
    auto events = ServiceEventLog::Read();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].service, "browser");
    EXPECT_EQ(events[0].params["url"], "https://privacy.example.com/p");
}

// The answer passes through three places: the stored value, the screen that shows it, and the
// service. Storing "no" and confirming it on the screen must end with the service holding "no",
// although it started with "yes".
TEST_F(AdsTest, ConsentScreenSetsTheAnswerAgainAndKeepsTheBanner) {
    Launch();  // the consent dialog applies (the simulated user is in FR)
    Wait(0.5f);
    EXPECT_TRUE(sim().hasUserConsent()) << "the stored answer defaults to yes";
    vh->dataManager->SetGdprAds(false);  // an answer the player gave earlier
    ServiceEventLog::Clear();
    ads->DisplayGDPR();
    ASSERT_TRUE(vh->gdprManager->isShown());
    EXPECT_FALSE(sim().bannerShowing()) << "no banner over the consent screen";
    // The player confirms the choice the screen shows (ads still declined).
    vh->gdprManager->ShowStep3();
    // Raises the button's event directly, without a pointer, so the test does not depend on layout
    // or on what lies over the button.
    vh->gdprManager->bS3Accept->onClick.Invoke();
    EXPECT_FALSE(vh->gdprManager->isShown());
    EXPECT_FALSE(sim().hasUserConsent());
    EXPECT_TRUE(sim().bannerShowing()) << "the banner hidden for the screen is shown again";
    for (auto& e : ServiceEventLog::Read()) EXPECT_NE(e.service, "browser") << "no policy page here";
}

// The second argument is the delay: 1 s here, where the other forced requests pass -1 and show at
// once. At 0.5 s only the placeholder is up; at 0.5 + 0.6 = 1.1 s the ad has replaced the wait.
TEST_F(AdsTest, ADelayedInterstitialShowsItsPlaceholderWhileItWaitsInGameTime) {
    Launch();
    UntilLoaded();
    // Spends the refusal of the first request, so the delayed one below is accepted.
    ads->ShowInterstitial();
    int ran = 0;
    ASSERT_TRUE(ads->ShowInterstitial([&] { ++ran; }, 1, true));
    EXPECT_TRUE(ads->iInterstitial->gameObject()->activeSelf());
    // Held by value, so it keeps the old rotation while the loader turns.
    const glm::quat before = ads->iLoader->transform()->localRotation();
    Wait(0.5f);
    EXPECT_FALSE(sim().fullscreenShowing());
    EXPECT_NE(ads->iLoader->transform()->localRotation(), before) << "the spinner turns";
    Wait(0.6f);
    EXPECT_TRUE(sim().fullscreenShowing());
    CloseWhenAllowed();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(ads->iInterstitial->gameObject()->activeSelf());
}

// Builds the root by hand because Launch would fill in a key. Callers must still be answered when
// the service never starts: both actions run and the rewarded callback gets false.
TEST_F(AdsTest, WithoutAnSdkKeyTheServiceNeverStartsAndEveryRequestIsRefused) {
    config->sdkKey.clear();
    sim().settings() = Quick();
    config->AndroidInterstitial = kInter;
    config->AndroidRewarded = kRewarded;
    vh = Build();
    ads = vh->adsManager.get();
    Wait(1);
    EXPECT_EQ(log->Count("no SDK key is set", LogLevel::Warning), 1);
    int ran = 0;
    // Starts as true, so the final check fails unless the callback really delivers false.
    bool reward = true;
    EXPECT_FALSE(ads->ShowInterstitial([&] { ++ran; }));
    EXPECT_FALSE(ads->ShowInterstitial([&] { ++ran; }));
    EXPECT_FALSE(ads->ShowRewarded([&](bool r) { reward = r; }));
    EXPECT_EQ(ran, 2);
    EXPECT_FALSE(reward);
}

// Needs no engine, as the parser works on a plain settings value. The refused texts cover a fill
// above 1, a value that is no number, a negative latency, an unknown failure name, an unknown
// setting and a setting without a value.
TEST(AdsOption, ParsesEverySettingAndRefusesBadText) {
    SimulatedAdSettings s;
    std::string error;
    ASSERT_TRUE(ParseAdsOption("fill=0.25,latency=3,fail=display", s, error)) << error;
    EXPECT_FLOAT_EQ(s.fill, 0.25f);
    EXPECT_FLOAT_EQ(s.latency, 3);
    EXPECT_EQ(s.fail, SimulatedAdSettings::Fail::Display);
    for (const char* bad : {"fill=2", "fill=x", "latency=-1", "fail=boom", "speed=3", "fill"}) {
        // A fresh copy for each text, with fill at 0.25 from the good text above; after "fill=2"
        // it must still be 0.25.
        SimulatedAdSettings t = s;
        EXPECT_FALSE(ParseAdsOption(bad, t, error)) << bad;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(t.fill, s.fill) << "a refused text changes nothing";
    }
}

}  // namespace
