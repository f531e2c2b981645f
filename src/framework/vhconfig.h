#pragma once
// VHConfig: the framework's configuration asset (feature switches, ad unit ids, service ids, log categories).
// Secrets (SDK key, API keys, app tokens) and addresses live here, read from the asset file; they are never
// logged.
#include <memory>
#include <string>
#include <vector>

#include "platform/data/json_fwd.h"

namespace Varnholt::GameUtils {

// Framework log categories, combined as flags in VHConfig::activeLogs.
enum class VHLogCategories : int {
    None = 0,
    GUResourceLoad = 1,  // "[GameUtils - Ressource Loader] " messages of the resource loaders
    GURequests = 2,      // HTTP request messages
    AdMediation = 4,     // verbose logging of the ad-mediation service
};
constexpr VHLogCategories operator|(VHLogCategories a, VHLogCategories b) {
    return VHLogCategories(int(a) | int(b));
}
constexpr VHLogCategories operator&(VHLogCategories a, VHLogCategories b) {
    return VHLogCategories(int(a) & int(b));
}

// One scheduled local notification (carried by the asset; not read on this platform).
struct Notification {
    std::string key, title, message;
    int minutes = 0;
    bool repeats = false;
    bool optionAlert = true, optionSound = true, optionBadge = true;
    int numberBadge = 0;
};

class VHConfig {
  public:
    static inline const std::string VERSION = "1.36.1";
    // The resource the asset is loaded from.
    static inline const std::string RESOURCE_NAME = "VHConfigData";

    std::string gameVhId;
    bool Vibration = false;
    bool VibrationDebugLog = false;  // not read at run time
    bool SoundEffect = false;
    bool SoundMusic = false;
    bool NotifAuthorizationAlert = true, NotifAuthorizationBadge = true, NotifAuthorizationSound = true;
    std::vector<Notification> NotificationsAuto;
    int ABVersion = 1;
    std::string ABForcedSample;
    std::vector<std::string> ABSamples;
    bool ABDebugLog = true;
    bool RateBoxShow = false;
    bool BannerDisplayOnInit = true;
    bool BannerDisplayOnInitEditor = true;  // not read at run time
    float InterstitialInterval = 20;
    // Seconds of real time a fresh install runs (over its launches) before its first interstitial may show;
    // 0: the interval alone decides, as for any later launch.
    float InterstitialFirstDelay = 0;
    VHLogCategories activeLogs = VHLogCategories::None;
    std::string Name;  // not read at run time
    std::string SocialAppId;
    std::string SocialClientToken;  // secret
    std::string appleId;
    bool MmpPrimary = true;
    std::string MmpPrimaryAppToken;  // secret
    bool MmpSecondary = true;
    // App ids of the ad network used when the app is packaged; not read at run time.
    std::string AdNetworkAppIdIos, AdNetworkAppIdAndroid;
    std::string IosInterstitial, IosRewarded, IosBanner;  // not read on this platform
    std::string AndroidInterstitial, AndroidRewarded, AndroidBanner;
    // A second ad network's ids, read by getters of the ads manager and used by no operation.
    std::string SecondNetworkAppIdIos, SecondNetworkInterstitialIos, SecondNetworkRewardedIos,
        SecondNetworkBannerIos;
    std::string SecondNetworkAppIdAndroid, SecondNetworkInterstitialAndroid, SecondNetworkRewardedAndroid,
        SecondNetworkBannerAndroid;

    // Settings kept out of the code: the mediation SDK key, the secondary attribution API key (secrets),
    // and the games-API and privacy-page addresses.
    std::string sdkKey;
    std::string secondaryMmpApiKey;
    std::string gamesApiUrlProd, gamesApiUrlDev;
    // The connection check's probe: an address whose only job is to answer (any answer means a network).
    // Empty: the system's own view (a route through an interface other than loopback).
    std::string reachabilityProbeUrl;
    // Games-API request timeouts: reaching the server, and the whole request.
    int gamesApiConnectTimeoutMs = 5000;
    int gamesApiTimeoutMs = 10000;
    std::string dataPrivacyUrl;
    // The store page the rating popup opens, followed by the app's store id.
    std::string storePageUrl;

    bool HasLog(VHLogCategories category) const { return (int(activeLogs) & int(category)) != 0; }

    // The device's unique identifier as the platform reports it; there is nothing to set.
    std::string deviceKey() const;
    void SetDeviceKey(const std::string&) {}

    // Loads the asset from the resources ("VHConfigData", shared like every loaded asset); a missing asset
    // gives the defaults of a new asset, with one warning. Fields {"asset": "VHConfigData"} load the same.
    static std::shared_ptr<VHConfig> Create();
    // The same from a file.
    static std::shared_ptr<VHConfig> LoadFile(const std::string& path);
    // Makes Create() read this file instead of the resource (the command line's --config); empty: the
    // resource again.
    static void SetOverrideFile(const std::string& path);
    static const std::string& overrideFile() { return _overrideFile; }
    static std::shared_ptr<VHConfig> FromText(const std::string& text, const std::string& source);
    // Reads the fields present in `j`; a field of the wrong type keeps its default and is warned about
    // (by name only: values are never written to the log).
    static std::shared_ptr<VHConfig> FromJson(const nlohmann::json& j, const std::string& source);

    // Writes "[GameUtils][CONFIG]" + msg as a warning, whatever activeLogs holds.
    static void LogWarning(const std::string& msg);

  private:
    static inline std::string _overrideFile;
};

}  // namespace Varnholt::GameUtils
