/*
 * Runs banner, interstitial and rewarded ads through the mediation service. Awake reads the ids
 * and starts the service, whose answer sets the consent and then sets up each format that has an
 * id; from there the service's events drive the rest. A game request parks its callback in
 * aInterstitial or aRewarded and pauses the music, and the hidden or display-failed event undoes
 * the pause, loads the next ad and runs the callback. Update counts down the spacing between
 * interstitials. Paid events feed both the session's ad lists and an analytics event that holds
 * small amounts back until they add up.
 */
#include "ads/adsmanager.h"

#include <algorithm>
#include <sstream>

#include "analytics/gdprmanager.h"
#include "analytics/mmpmanager.h"
#include "framework/ratemanager.h"
#include "framework/soundmanager.h"
#include "framework/vhdatamanager.h"
#include "framework/vhmanager.h"
#include "platform/core/time.h"
#include "platform/data/json.h"
#include "platform/data/playerprefs.h"
#include "platform/services/analyticsservice.h"
#include "platform/services/browser.h"
#include "platform/ui/graphic.h"

namespace Varnholt::GameUtils {

using namespace platform;

namespace {
// Tells ReportAdRecord which of the session's three lists gets the record.
enum Format { kBanner, kInterstitial, kRewarded };
// Wait after a failed load before asking again, so that a device without a network does not go
// round in a tight loop of failures. A failed display reloads at once instead.
constexpr float kLoadRetrySeconds = 2;

// Takes a missing image, so a scene may leave any of these placeholders unassigned.
void SetShown(const Ref<Image>& image, bool shown) {
    if (image) image->gameObject()->SetActive(shown);
}
}  // namespace

// The placeholders are hidden before the early return, so they stay out of sight even in a build
// with no ad ids. One id is enough to start the service; each Setup method then skips its own
// format if its id is empty.
void AdsManager::Awake() {
    BaseManager::Awake();
    SetShown(iBanner, false);
    SetShown(iInterstitial, false);
    SetShown(iNoVideo, false);
    if (auto* vh = vhManager(); vh && vh->vhConfig) {
        SDK_KEY = vh->vhConfig->sdkKey;
        DATA_PRIVACY_URL = vh->vhConfig->dataPrivacyUrl;
    }
    bool anyId = !GetInterstitialKey().empty() || !GetRewardedKey().empty() || !GetBannerKey().empty();
    if (!anyId) {
        VHConfig::LogWarning("[Ads] not init");
        return;
    }
    // The attribution services start here, and with them the queued launch and retention events.
    if (auto* vh = vhManager(); vh && vh->mmpManager) vh->mmpManager->Init();
    InitializeMediation();
}

// The key, user id and logging are handed over before Initialize, whose callback carries on in
// OnSdkInitialized. The callbacks hold a Ref and test it first, because the service may call back
// after this manager is gone.
void AdsManager::InitializeMediation() {
    AAdMediationService& ads = service();
    Ref<AdsManager> self = this;
    ads.SetSdkKey(SDK_KEY);
    auto* vh = vhManager();
    ads.SetUserId(vh && vh->vhConfig ? vh->vhConfig->deviceKey() : std::string());
    ads.SetVerboseLogging(vh && vh->vhConfig && vh->vhConfig->HasLog(VHLogCategories::AdMediation));
    ads.Initialize([self](const AdSdkConfiguration& config) {
        if (self) self->OnSdkInitialized(config);
    });
}

// Consent goes to the service before SetupAds, since the setup already requests the first ads.
void AdsManager::OnSdkInitialized(const AdSdkConfiguration& config) {
    _sdkConfiguration = config;
    // Decides what DisplayGDPR does: open the consent dialog, or just the privacy page.
    if (config.consentDialogApplies) _hasDataPrivacy = true;
    SetConsent();
    SetupAds();
}

// Runs at start and again when the consent dialog closes, so a changed answer reaches the service
// in the same session. Without a data manager there is no stored answer and consent counts as
// given.
void AdsManager::SetConsent() {
    auto* vh = vhManager();
    bool consent = vh && vh->dataManager ? vh->dataManager->GetGdprAds() : true;
    service().SetHasUserConsent(consent);
    service().SetIsAgeRestrictedUser(false);
}

void AdsManager::SetupAds() {
    auto* vh = vhManager();
    // Loaded before the listeners are added: a paid event writes the whole map back, so starting
    // from an empty one would wipe the amounts saved by earlier sessions.
    tooSmallRevenuesCinder =
        vh && vh->dataManager ? vh->dataManager->GetCinderRevenue() : std::map<std::string, double>{};
    SetupBanner();
    SetupInterstitial();
    SetupRewarded();
}

void AdsManager::SetupBanner() {
    const std::string id = GetBannerKey();
    if (id.empty()) return;
    // Must be set before the HideBanner call below, which refuses to act while the flag is off.
    _isEnableBanner = true;
    AAdMediationService& ads = service();
    Ref<AdsManager> self = this;
    ads.CreateBanner(id, BannerPosition::BottomCenter);
    ads.SetBannerPlacement(id, BANNER_PLACEMENT);
    ads.banner.onClicked.AddListener([self](const std::string&, const AdInfo&) {
        if (self && self->vhManager() && self->vhManager()->analyticsManager)
            self->vhManager()->analyticsManager->BannerClick();
    });
    // Counted on each load the service reports, not when HideBanner(false) asks for the banner.
    ads.banner.onLoaded.AddListener([self](const std::string&, const AdInfo&) {
        if (self && self->vhManager() && self->vhManager()->analyticsManager)
            self->vhManager()->analyticsManager->BannerShow();
    });
    ads.banner.onRevenuePaid.AddListener([self](const std::string&, const AdInfo& info) {
        if (self) self->ReportAdRecord(info, kBanner);
    });
    auto* vh = vhManager();
    if (vh && vh->vhConfig && vh->vhConfig->BannerDisplayOnInit) HideBanner(false);
    ads.banner.onRevenuePaid.AddListener([self](const std::string& unit, const AdInfo& info) {
        if (self) self->OnAdRevenuePaidEventAnalytics(unit, info);
    });
}

void AdsManager::SetupInterstitial() {
    const std::string id = GetInterstitialKey();
    if (id.empty()) return;
    _isEnableInterstitial = true;
    _delayInterstitial = GetInterstitialDelay();
    // A fresh install shows no interstitial before its first wait has run out, however many launches it
    // takes; the countdown then covers whichever is longer.
    auto* vh = vhManager();
    const float firstDelay = vh && vh->vhConfig ? vh->vhConfig->InterstitialFirstDelay : 0;
    if (firstDelay > 0) {
        // The clamp cuts a stored wait down to the configured one if that has since been
        // shortened. With a first delay of 60, a stored 45 and an interval of 20, _firstWaitLeft
        // is 45 and the countdown starts at max(20, 45) = 45. A stored 0 means the wait was
        // served, and only the interval applies.
        _firstWaitLeft =
            std::clamp(PlayerPrefs::GetFloat(FIRST_INTERSTITIAL_WAIT, firstDelay), 0.f, firstDelay);
        _firstWaitRunning = _firstWaitLeft > 0;
        _delayInterstitial = std::max(_delayInterstitial, _firstWaitLeft);
    }
    AAdMediationService& ads = service();
    AdFormatEvents& ev = ads.interstitial;
    Ref<AdsManager> self = this;
    ev.onLoadFailed.AddListener([self, id](const std::string&, const AdError&) {
        // The delayed call captures just the id and fetches the service anew, so it needs nothing
        // from the manager when it fires.
        if (self)
            self->CallLater(kLoadRetrySeconds, [id] { AAdMediationService::Get().LoadInterstitial(id); });
    });
    ev.onDisplayFailed.AddListener([self, id](const std::string&, const AdError&, const AdInfo&) {
        AAdMediationService::Get().LoadInterstitial(id);
        if (!self) return;
        // The caller is never left waiting: its action runs, music and the time scale come back and the
        // placeholder hides, as after a closed ad (the pacing countdown is not restarted: nothing showed).
        self->FullscreenEnded(self->interstitialVisible);
        self->RunInterstitialAction();
    });
    ev.onDisplayed.AddListener([self](const std::string&, const AdInfo&) {
        if (!self) return;
        self->FullscreenDisplayed(self->interstitialVisible);
        auto* vh = self->vhManager();
        if (vh && vh->analyticsManager) vh->analyticsManager->InterstitialShow();
        if (vh && vh->dataManager) vh->dataManager->IncrementInterstitialsNb();
    });
    ev.onClicked.AddListener([self](const std::string&, const AdInfo&) {
        if (self && self->vhManager() && self->vhManager()->analyticsManager)
            self->vhManager()->analyticsManager->InterstitialClick();
    });
    // The time scale and music come back before the caller's action runs, so the action finds the
    // game running again. The spacing restarts when the ad closes, not when it opens. The second
    // test of self is needed because the action is game code and may have destroyed the manager.
    ev.onHidden.AddListener([self, id](const std::string&, const AdInfo&) {
        if (!self) return;
        self->FullscreenEnded(self->interstitialVisible);
        AAdMediationService::Get().LoadInterstitial(id);
        self->RunInterstitialAction();
        if (self) self->_delayInterstitial = self->GetInterstitialDelay();
    });
    ev.onRevenuePaid.AddListener([self](const std::string& unit, const AdInfo& info) {
        if (!self) return;
        self->ReportAdRecord(info, kInterstitial);
        self->OnAdRevenuePaidEventAnalytics(unit, info);
    });
    ads.LoadInterstitial(id);
}

void AdsManager::SetupRewarded() {
    const std::string id = GetRewardedKey();
    if (id.empty()) return;
    _isEnableRewarded = true;
    AAdMediationService& ads = service();
    AdFormatEvents& ev = ads.rewarded;
    Ref<AdsManager> self = this;
    // Only notes the reward; the caller is told once the ad is hidden, so the game does not react
    // underneath the video.
    ev.onRewardReceived.AddListener([self](const std::string&, const AdInfo&) {
        if (self) self->_finishRewarded = true;
    });
    ev.onDisplayed.AddListener([self](const std::string&, const AdInfo&) {
        if (!self) return;
        self->FullscreenDisplayed(self->rewardedVisible);
        auto* vh = self->vhManager();
        if (vh && vh->analyticsManager) vh->analyticsManager->RewardedShow();
        if (vh && vh->dataManager) vh->dataManager->IncrementRewardedsNb();
    });
    ev.onClicked.AddListener([self](const std::string&, const AdInfo&) {
        if (self && self->vhManager() && self->vhManager()->analyticsManager)
            self->vhManager()->analyticsManager->RewardedClick();
    });
    ev.onHidden.AddListener([self, id](const std::string&, const AdInfo&) {
        if (!self) return;
        self->FullscreenEnded(self->rewardedVisible);
        AAdMediationService::Get().LoadRewardedAd(id);
        // The reward is decided now, from whether the reward event came first.
        self->RunRewardedAction(self->_finishRewarded);
    });
    ev.onLoadFailed.AddListener([self, id](const std::string&, const AdError&) {
        if (self) self->CallLater(kLoadRetrySeconds, [id] { AAdMediationService::Get().LoadRewardedAd(id); });
    });
    ev.onDisplayFailed.AddListener([self, id](const std::string&, const AdError&, const AdInfo&) {
        AAdMediationService::Get().LoadRewardedAd(id);
        if (!self) return;
        // The caller hears "no reward" instead of waiting for ever; music and the time scale come back.
        self->FullscreenEnded(self->rewardedVisible);
        self->ShowNoVideo();
        self->RunRewardedAction(false);
    });
    ev.onRevenuePaid.AddListener([self](const std::string& unit, const AdInfo& info) {
        if (!self) return;
        self->ReportAdRecord(info, kRewarded);
        self->OnAdRevenuePaidEventAnalytics(unit, info);
    });
    ads.LoadRewardedAd(id);
}

void AdsManager::Update() {
    // Real time: the spacing runs on through pauses and while an ad freezes the game.
    if (_delayInterstitial > 0) _delayInterstitial -= Time::unscaledDeltaTime();
    // Counted apart from _delayInterstitial because this one is stored between launches, while the
    // other may hold the longer ordinary interval.
    if (_firstWaitRunning) {
        _firstWaitLeft = std::max(0.f, _firstWaitLeft - Time::unscaledDeltaTime());
        if (_firstWaitLeft <= 0) SaveFirstWait();
    }
    // Uses scaled time, unlike the countdowns: a frame of 1/60 s turns the loader by 4.5, and it
    // stands still while the time scale is 0.
    if (iLoader) iLoader->transform()->Rotate(glm::vec3(0, 0, 1), -270.f * Time::deltaTime());
    // A negative _noVideoUntil means no message is waiting to be hidden. Unscaled time lets the
    // message go away in a paused game too.
    if (_noVideoUntil >= 0 && Time::unscaledTime() >= _noVideoUntil) {
        SetShown(iNoVideo, false);
        _noVideoUntil = -1;
    }
}

void AdsManager::OnApplicationQuit() {
    BaseManager::OnApplicationQuit();
    SaveFirstWait();
}

// Written at each break, at quit and once the wait is over, not every frame: a run killed outright waits
// again from the last value written, never less.
void AdsManager::SaveFirstWait() {
    if (!_firstWaitRunning) return;
    // Written before the flag is cleared, so the final 0 reaches the preferences; the next launch
    // reads it and does not start the wait again.
    PlayerPrefs::SetFloat(FIRST_INTERSTITIAL_WAIT, _firstWaitLeft);
    if (_firstWaitLeft <= 0) _firstWaitRunning = false;
}

// A second call while the message is up moves its end further on.
void AdsManager::ShowNoVideo() {
    if (!iNoVideo) return;
    SetShown(iNoVideo, true);
    _noVideoUntil = Time::unscaledTime() + kNoVideoSeconds;
}

// `force` skips the countdown and nothing else: the flags, an open rating prompt and an ad that is
// not loaded still refuse.
bool AdsManager::IsInterstitial(bool force) const {
    if (!_canDisplayInterstitial) return false;
    if (!_isEnableInterstitial) return false;
    if (!(_delayInterstitial <= 0 || force)) return false;
    auto* vh = vhManager();
    if (vh && vh->rateManager && vh->rateManager->IsShow()) return false;
    return service().IsInterstitialReady(GetInterstitialKey());
}

bool AdsManager::IsRewardBasedVideo() const {
    return _isEnableRewarded && service().IsRewardedAdReady(GetRewardedKey());
}

// Returns false if no ad can be shown, and then the action has already run before the return; on
// true it runs later, from the hidden or display-failed event. A negative `delai` shows the ad at
// once without the placeholder, 0 shows the placeholder and the ad at once, and 1.5 shows the
// placeholder and requests the ad 1.5 later.
bool AdsManager::ShowInterstitial(std::function<void()> action, float delai, bool force) {
    SaveFirstWait();
    if (!IsInterstitial(force)) {
        // Makes _canDisplayInterstitial a one-time block: the request it refuses sets it back, and
        // the next one is judged normally.
        _canDisplayInterstitial = true;
        if (action) action();
        return false;
    }
    SetShown(iInterstitial, delai >= 0);
    PauseMusic();
    // Stored before the ad is requested, so an event raised during that request already finds its
    // caller.
    aInterstitial = std::move(action);
    if (delai <= 0)
        ShowInterstitialNow();
    else
        CallLater(delai, [this] { ShowInterstitialNow(); });
    return true;
}

void AdsManager::ShowInterstitialNow() {
    service().ShowInterstitial(GetInterstitialKey());
}

// The action is stored before the readiness check, so a refusal goes through RunRewardedAction
// like any other outcome. It then hears false before this method returns false.
bool AdsManager::ShowRewarded(std::function<void(bool)> action) {
    aRewarded = std::move(action);
    if (!IsRewardBasedVideo()) {
        // The player tapped for a video and none can be had: say so, or the tap seems to do nothing.
        ShowNoVideo();
        RunRewardedAction(false);
        return false;
    }
    PauseMusic();
    // Clears the mark left by the previous video, which would otherwise earn a reward for one
    // closed early.
    _finishRewarded = false;
    service().ShowRewardedAd(GetRewardedKey());
    return true;
}

// Also the way to show the banner, with `hide` false. _bannerHide keeps the last request, which
// DisplayGDPR reads to know whether to bring the banner back.
void AdsManager::HideBanner(bool hide) {
    if (!_isEnableBanner) {
        VHConfig::LogWarning("[Ads] not init");
        return;
    }
    _bannerHide = hide;
    if (hide)
        service().HideBanner(GetBannerKey());
    else
        service().ShowBanner(GetBannerKey());
    SetShown(iBanner, !hide);
}

void AdsManager::DisplayGDPR() {
    if (!_hasDataPrivacy) {
        Browser::OpenURL(DATA_PRIVACY_URL);
        return;
    }
    // Read before the banner is hidden for the dialog, so `done` shows it again only if it was
    // showing and leaves a banner the game had hidden alone.
    bool bannerShown = _isEnableBanner && !_bannerHide;
    if (bannerShown) HideBanner(true);
    auto* vh = vhManager();
    Ref<AdsManager> self = this;
    auto done = [self, bannerShown] {
        if (!self) return;
        self->SetConsent();
        if (bannerShown) {
            self->HideBanner(true);
            self->HideBanner(false);
        }
    };
    if (vh && vh->gdprManager)
        vh->gdprManager->Show(done);
    else
        done();
}

// Keeps the scale the game was running at, which need not be 1. Calls must alternate with
// TimeScaleOn: a second one in a row would store 0 as the scale to return to.
void AdsManager::TimeScaleOff() {
    _onDisplayTimeScale = Time::timeScale();
    Time::SetTimeScale(0);
}

void AdsManager::TimeScaleOn() {
    Time::SetTimeScale(_onDisplayTimeScale);
}

// `visible` is the flag of the format being shown; it also records that this ad froze the time
// scale, which FullscreenEnded relies on.
void AdsManager::FullscreenDisplayed(bool& visible) {
    visible = true;
    TimeScaleOff();
}

void AdsManager::FullscreenEnded(bool& visible) {
    // The time scale is given back only if this ad took it (a display failure comes before any display).
    if (visible) {
        visible = false;
        TimeScaleOn();
    }
    ResumeMusic();
}

// Each pending caller runs once: taken out before it runs, so a new request made from it is kept.
void AdsManager::RunInterstitialAction() {
    SetShown(iInterstitial, false);
    if (auto action = std::move(aInterstitial)) {
        // A moved-from std::function has an unspecified state, so it is emptied explicitly. Doing
        // this after the action would erase a request made from inside it.
        aInterstitial = nullptr;
        action();
    }
}

void AdsManager::RunRewardedAction(bool rewarded) {
    if (auto action = std::move(aRewarded)) {
        aRewarded = nullptr;
        action(rewarded);
    }
}

void AdsManager::PauseMusic() {
    if (auto* vh = vhManager(); vh && vh->soundManager) vh->soundManager->PauseMusic();
}
void AdsManager::ResumeMusic() {
    if (auto* vh = vhManager(); vh && vh->soundManager) vh->soundManager->UnPauseMusic();
}

// Copies the event into the session's record format; the country comes from the service's
// configuration, as AdInfo is not asked for it.
AdData AdsManager::OnAdRevenuePaidEvent(const std::string&, const AdInfo& info) const {
    AdData d;
    d.revenue = float(info.revenue);
    d.country_code = service().GetSdkConfiguration().countryCode;
    d.network_name = info.networkName;
    d.ad_unit_id = info.adUnitId;
    d.network_placement = info.networkPlacement;
    d.placement = info.placement;
    d.creative_id = info.creativeId;
    return d;
}

void AdsManager::ReportAdRecord(const AdInfo& info, int format) {
    auto* vh = vhManager();
    if (!vh || !vh->analyticsManager) return;
    SessionData& session = vh->analyticsManager->GetSession();
    auto& list = format == kBanner         ? session.ads_banner
                 : format == kInterstitial ? session.ads_interstitial
                                           : session.ads_rewarded;
    list.push_back(OnAdRevenuePaidEvent(info.adUnitId, info));
}

// Adds up small payments per ad format, network and country until they reach kRevenueThreshold,
// then reports the sum as one event. With 0.004 carried and 0.003 paid, revenue is 0.007: below
// the threshold that sum is kept for the next payment, otherwise it is sent.
void AdsManager::OnAdRevenuePaidEventAnalytics(const std::string&, const AdInfo& info) {
    double revenue = info.revenue;
    const std::string country = service().GetSdkConfiguration().countryCode;
    const std::string key = info.adFormat + info.networkName + country;
    auto it = tooSmallRevenuesCinder.find(key);
    if (it != tooSmallRevenuesCinder.end()) revenue += it->second;
    auto* vh = vhManager();
    if (revenue >= kRevenueThreshold) {
        // The carried amount is already in `revenue`, so the entry goes, or the next event would
        // count it twice.
        if (it != tooSmallRevenuesCinder.end()) tooSmallRevenuesCinder.erase(it);
        // The analytics consent answer is honoured: declined, the event does not leave the device.
        if (!vh || !vh->dataManager || vh->dataManager->GetGdprAnalytics())
            AnalyticsService::LogEvent("ad_impression", {{"ad_platform", std::string("AppLovin")},
                                                         {"ad_source", info.networkName},
                                                         {"ad_unit_name", info.adUnitId},
                                                         {"ad_format", info.adFormat},
                                                         {"value", revenue},
                                                         {"currency", std::string("USD")}});
    } else {
        // Replaces the entry instead of adding to it, as `revenue` already includes the old
        // amount.
        tooSmallRevenuesCinder[key] = revenue;
    }
    // Saved after every payment, so the carried amounts last into the next session, where SetupAds
    // reads them.
    if (vh && vh->dataManager) vh->dataManager->SetCinderRevenue(tooSmallRevenuesCinder);
}

// An override of 0 or more wins, and 0 means no spacing at all; a negative one leaves the choice
// to the configuration, or to 20 without one.
float AdsManager::GetInterstitialDelay() const {
    if (delayInterstitialOverride >= 0) return delayInterstitialOverride;
    auto* vh = vhManager();
    return vh && vh->vhConfig ? vh->vhConfig->InterstitialInterval : 20.f;
}

// An empty id, here and in the two getters below, means the format is off: its Setup method
// returns before setting the enable flag.
std::string AdsManager::GetInterstitialKey() const {
    auto* vh = vhManager();
    return vh && vh->vhConfig ? vh->vhConfig->AndroidInterstitial : std::string();
}
std::string AdsManager::GetRewardedKey() const {
    auto* vh = vhManager();
    return vh && vh->vhConfig ? vh->vhConfig->AndroidRewarded : std::string();
}
std::string AdsManager::GetBannerKey() const {
    auto* vh = vhManager();
    return vh && vh->vhConfig ? vh->vhConfig->AndroidBanner : std::string();
}

std::string AdsManager::UnitsReport() const {
    std::ostringstream s;
    // An empty key is tested first, so a format without an id never reads as loading. "loading"
    // covers everything not ready, including the pause before a failed load is retried.
    auto unit = [&](const char* name, const std::string& key, bool ready) {
        s << name << ": " << (key.empty() ? "not configured" : ready ? "ready" : "loading") << "\n";
    };
    unit("interstitial", GetInterstitialKey(), service().IsInterstitialReady(GetInterstitialKey()));
    unit("rewarded", GetRewardedKey(), service().IsRewardedAdReady(GetRewardedKey()));
    s << "banner: "
      << (GetBannerKey().empty() ? "not configured"
          : bannerHidden()       ? "hidden"
                                 : "shown")
      << "\n";
    return s.str();
}

// The watched counts come from the data manager and read 0 without one.
void AdsManager::DumpState(Json& dump) const {
    VHManager* vh = vhManager();
    VHDataManager* data = vh ? vh->dataManager.get() : nullptr;
    dump["ads"] = {{"interstitialVisible", interstitialVisible},
                   {"rewardedVisible", rewardedVisible},
                   {"delayInterstitial", delayInterstitial()},
                   {"bannerHidden", bannerHidden()},
                   {"interstitialsWatched", data ? data->GetInterstitialsNb() : 0},
                   {"rewardedsWatched", data ? data->GetRewardedsNb() : 0}};
}

}  // namespace Varnholt::GameUtils
