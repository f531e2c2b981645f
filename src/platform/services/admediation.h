#pragma once
// AAdMediationService: the ad-mediation service the game reaches for every ad: initialisation with an SDK
// key and a user id, consent flags, one banner, interstitials and rewarded ads, each format with its load,
// display, hide, click, reward, failure and paid-revenue events.
//
//   AAdMediationService& ads = AAdMediationService::Get();
//   ads.interstitial.onHidden.AddListener([](const std::string& unit, const AdInfo&) { ... });
//   ads.SetSdkKey(key); ads.SetUserId(id);
//   ads.Initialize([](const AdSdkConfiguration& c) { ads.LoadInterstitial(unitId); });
//
// Events are delivered on the main thread, in frame order, never inside the call that caused them except
// where noted (a hide caused by the player's own tap arrives in that tap's handling). Every ad event
// passes the ad unit id and the ad's information record. Nothing here is desktop-only: a phone build puts a
// real mediation SDK behind the same calls.
#include <functional>
#include <string>

#include "platform/core/event.h"

namespace platform {

// What the service tells about one ad (a loaded one, or one that earned revenue).
struct AdInfo {
    std::string adUnitId;
    std::string adFormat;  // "BANNER", "INTER" or "REWARDED"
    std::string networkName;
    std::string networkPlacement;
    std::string placement;
    std::string creativeId;
    double revenue = 0;  // US dollars, this impression; 0 until it is paid
};

struct AdError {
    enum Code { NoFill = 204, NetworkError = -1009, DisplayFailed = -4205, NotReady = -24 };
    int code = 0;
    std::string message;
};

// The service's configuration, known once it is initialised.
struct AdSdkConfiguration {
    bool initialized = false;
    std::string countryCode;            // the user's country, two letters
    bool consentDialogApplies = false;  // the user is in a region where the consent dialog applies
};

enum class BannerPosition { BottomCenter, TopCenter };

// The events of one ad format.
struct AdFormatEvents {
    using Handler = Event<const std::string&, const AdInfo&>;
    Handler onLoaded, onDisplayed, onHidden, onClicked, onRevenuePaid;
    Handler onRewardReceived;  // rewarded ads: watched to the end
    Event<const std::string&, const AdError&> onLoadFailed;
    Event<const std::string&, const AdError&, const AdInfo&> onDisplayFailed;
};

class AAdMediationService {
  public:
    virtual ~AAdMediationService() = default;

    AdFormatEvents banner, interstitial, rewarded;

    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void SetUserId(const std::string& id) = 0;
    virtual void SetVerboseLogging(bool on) = 0;
    // Starts the service; `done` runs once it is ready (never for a service that cannot start: no key).
    virtual void Initialize(std::function<void(const AdSdkConfiguration&)> done) = 0;
    virtual bool IsInitialized() const = 0;
    virtual AdSdkConfiguration GetSdkConfiguration() const = 0;
    virtual void SetHasUserConsent(bool consent) = 0;
    virtual void SetIsAgeRestrictedUser(bool restricted) = 0;

    virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void SetBannerPlacement(const std::string& adUnitId, const std::string& placement) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId) = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

    // The service of the current engine (on desktop and headless: the simulated one).
    static AAdMediationService& Get();
};

}  // namespace platform
