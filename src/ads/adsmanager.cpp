#include "ads/adsmanager.h"

#include "analytics/mmpmanager.h"
#include "framework/vhmanager.h"

namespace Varnholt::GameUtils {

using namespace platform;

void AdsManager::Awake() {
    BaseManager::Awake();
    bool anyId = !GetInterstitialKey().empty() || !GetRewardedKey().empty() || !GetBannerKey().empty();
    if (!anyId) {
        VHConfig::LogWarning("[Ads] not init");
        return;
    }
    // The attribution services start (and with them the queued launch and retention events) even though
    // no mediation service answers on this build.
    if (auto* vh = vhManager(); vh && vh->mmpManager) vh->mmpManager->Init();
    VHConfig::LogWarning("[Ads] the ad-mediation service is not available; every ad is refused");
}

bool AdsManager::IsInterstitial(bool) const {
    return false;
}  // no interstitial is ever set up

bool AdsManager::ShowInterstitial(std::function<void()> action, float, bool force) {
    if (!IsInterstitial(force)) {
        _canDisplayInterstitial = true;
        if (action) action();
        return false;
    }
    return true;
}

bool AdsManager::ShowRewarded(std::function<void(bool)> action) {
    if (action) action(false);
    return false;
}

void AdsManager::HideBanner(bool) {
    VHConfig::LogWarning("[Ads] not init");
}

void AdsManager::TimeScaleOff() {
    _onDisplayTimeScale = Time::timeScale();
    Time::SetTimeScale(0);
}

void AdsManager::TimeScaleOn() {
    Time::SetTimeScale(_onDisplayTimeScale);
}

float AdsManager::GetInterstitialDelay() const {
    if (delayInterstitialOverride >= 0) return delayInterstitialOverride;
    auto* vh = vhManager();
    return vh && vh->vhConfig ? vh->vhConfig->InterstitialInterval : 20.f;
}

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

}  // namespace Varnholt::GameUtils
