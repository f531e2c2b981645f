#pragma once
// AdsManager: the game's door to the ad-mediation service: interstitials with pacing, rewarded ads, banner.
// Placeholder: the mediation service is not wired yet, so no ad format is ever set up: it behaves as the
// system does with no ad unit configured: every interstitial request runs its action at once and returns
// false, every rewarded request calls back false at once, banner calls warn "[Ads] not init".
#include <functional>
#include <string>

#include "framework/basemanager.h"

namespace Varnholt::GameUtils {

class AdsManager : public BaseManager {
  public:
    bool isConsentFlowShown = false;
    int consentFlowStatus = 0;
    bool rewardedVisible = false;
    bool interstitialVisible = false;
    float delayInterstitialOverride = -1;

    void Awake() override;

    // True when an interstitial is shown (its action then runs after it closes); false after running action.
    bool ShowInterstitial(std::function<void()> action = nullptr, float delai = -1, bool force = false);
    // True when a rewarded ad is shown; false after calling action(false).
    bool ShowRewarded(std::function<void(bool)> action);
    bool IsInterstitialOrRewardedVisible() const { return rewardedVisible || interstitialVisible; }
    bool IsInterstitial(bool force) const;
    bool IsRewardBasedVideo() const { return false; }
    void HideBanner(bool hide);
    void TimeScaleOff();
    void TimeScaleOn();
    float GetInterstitialDelay() const;
    std::string GetAppTrackingStatus() const { return ""; }
    std::string GetInterstitialKey() const;
    std::string GetRewardedKey() const;
    std::string GetBannerKey() const;

  private:
    bool _canDisplayInterstitial = false;
    float _onDisplayTimeScale = 1;
};

}  // namespace Varnholt::GameUtils
