// What ads hands the framework root, which sits below it and never includes this folder: the ad controller
// as the root's property, and the answers of VHManager::Above that are its own.
#include "ads/adsmanager.h"
#include "framework/vhmanager.h"

namespace Varnholt::GameUtils {

using platform::Ref;

namespace {

void FindAds(VHManager& root) {
    root.adsManager = root.gameObject()->GetComponentInChildren<AdsManager>();
    Ref<AdsManager> ads = root.adsManager;
    root.above.adOnScreen = [ads] { return ads && ads->IsInterstitialOrRewardedVisible(); };
    root.above.displayPrivacy = [ads] {
        if (ads) ads->DisplayGDPR();
    };
    root.above.adUnitsReport = [ads]() -> std::string { return ads ? ads->UnitsReport() : std::string(); };
    root.above.consentFlowShown = [ads] { return ads && ads->isConsentFlowShown; };
    root.above.consentFlowStatus = [ads] { return ads ? ads->consentFlowStatus : 0; };
}

const bool kLookup = (VHManager::AddManagerLookup(FindAds), true);

}  // namespace

}  // namespace Varnholt::GameUtils
