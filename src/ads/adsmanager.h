#pragma once
// AdsManager: the game's one door to the ad-mediation service. It initialises the service, sets the
// consent flags, shows the bottom banner, keeps one interstitial and one rewarded ad loaded (reloading
// after every show and failure), paces interstitials, freezes the game (time scale 0) and pauses music
// while an ad covers the screen, tells the caller how the ad ended, counts displayed ads for the
// milestone events and reports shows, clicks and paid revenue to analytics.
//
//   ads->ShowInterstitial([&] { game->SetState(Home); });        // runs now, or once the ad closes
//   ads->ShowRewarded([&](bool earned) { if (earned) Skip(); });  // true only when watched to the end
#include <functional>
#include <map>
#include <string>

#include "analytics/analyticsmanager.h"
#include "framework/basemanager.h"
#include "platform/data/json_fwd.h"
#include "platform/services/admediation.h"

namespace platform {
class Image;
}

namespace Varnholt::GameUtils {

class AdsManager : public BaseManager {
  public:
    // Settings from the configuration (VHConfig dataPrivacyUrl and sdkKey), read at creation; the key is
    // a secret and is never logged.
    static inline std::string DATA_PRIVACY_URL;
    static inline std::string SDK_KEY;
    static inline const std::string BANNER_PLACEMENT = "MY_BANNER_PLACEMENT";
    // Seconds left of a fresh install's wait before its first interstitial (VHConfig.InterstitialFirstDelay),
    // kept across launches; 0 once it has passed.
    static inline const std::string FIRST_INTERSTITIAL_WAIT = "VH_FIRST_INTERSTITIAL_WAIT";

    bool isConsentFlowShown = false;
    int consentFlowStatus = 0;
    // Full-screen placeholder shown while a delayed interstitial waits, its spinner, and the strip behind
    // the banner.
    platform::Ref<platform::Image> iInterstitial, iLoader, iBanner;
    // The short notice that no video can be had right now (a rewarded request refused or failed), shown
    // for kNoVideoSeconds of real time.
    platform::Ref<platform::Image> iNoVideo;
    static constexpr float kNoVideoSeconds = 2.5f;
    bool rewardedVisible = false;
    bool interstitialVisible = false;
    std::function<void(bool)> aRewarded;
    std::function<void()> aInterstitial;
    float delayInterstitialOverride = -1;
    // Small revenues per format + network + country, carried until they reach the reporting threshold.
    std::map<std::string, double> tooSmallRevenuesCinder;
    static constexpr double kRevenueThreshold = 0.0001;

    // Writes its part of the state dump (--dump-state).
    void DumpState(platform::Json& dump) const;
    void Awake() override;
    void Update() override;
    void OnApplicationQuit() override;

    // True when an interstitial is shown (its action then runs after it closes); false after running action.
    bool ShowInterstitial(std::function<void()> action = nullptr, float delai = -1, bool force = false);
    // True when a rewarded ad is shown; false after calling action(false).
    bool ShowRewarded(std::function<void(bool)> action);
    bool IsInterstitialOrRewardedVisible() const { return rewardedVisible || interstitialVisible; }
    // The pacing test: a refused request came first, set up, the interval elapsed (or forced), no rate
    // popup, an ad ready.
    bool IsInterstitial(bool force) const;
    bool IsRewardBasedVideo() const;
    void HideBanner(bool hide);
    bool bannerHidden() const { return _bannerHide; }
    // The settings panel's privacy button: the consent screen where it applies, else the privacy page.
    void DisplayGDPR();
    void TimeScaleOff();
    void TimeScaleOn();
    float GetInterstitialDelay() const;
    float delayInterstitial() const { return _delayInterstitial; }
    void SetDelayInterstitial(float) {}  // the countdown alone moves it
    std::string GetAppTrackingStatus() const { return ""; }
    std::string GetInterstitialKey() const;
    std::string GetRewardedKey() const;
    std::string GetBannerKey() const;
    // The settings' debug panel's lines on the ad units: each configured or not, ready or loading, the banner
    // shown or hidden.
    std::string UnitsReport() const;

    // Revenue reporting: the session record of one paid impression, and the "ad_impression" event with
    // the accumulation of small revenues.
    AdData OnAdRevenuePaidEvent(const std::string& adUnitId, const platform::AdInfo& info) const;
    void OnAdRevenuePaidEventAnalytics(const std::string& adUnitId, const platform::AdInfo& info);

  private:
    void ShowNoVideo();
    float _noVideoUntil = -1;
    void InitializeMediation();
    void OnSdkInitialized(const platform::AdSdkConfiguration& config);
    void SetConsent();
    void SetupAds();
    void SetupBanner();
    void SetupInterstitial();
    void SetupRewarded();
    void ShowInterstitialNow();
    void SaveFirstWait();
    void ReportAdRecord(const platform::AdInfo& info, int format);
    void FullscreenDisplayed(bool& visible);
    void FullscreenEnded(bool& visible);
    void RunInterstitialAction();
    void RunRewardedAction(bool rewarded);
    void PauseMusic();
    void ResumeMusic();
    platform::AAdMediationService& service() const { return platform::AAdMediationService::Get(); }

    bool _finishRewarded = false;
    float _delayInterstitial = 0;
    float _firstWaitLeft = 0;  // of the fresh install's wait; counted from the interstitial's set-up
    bool _firstWaitRunning = false;
    bool _isEnableRewarded = false, _isEnableInterstitial = false, _isEnableBanner = false;
    bool _bannerHide = true;
    bool _hasDataPrivacy = false;
    bool _canDisplayInterstitial = false;
    platform::AdSdkConfiguration _sdkConfiguration;
    float _onDisplayTimeScale = 1;
};

}  // namespace Varnholt::GameUtils
