// Registered component types of the ads folder and their fields.
#include "ads/adsmanager.h"
#include "platform/data/registry.h"
#include "platform/ui/graphic.h"

using namespace Varnholt::GameUtils;

// Makes AdsManager known to the platform's component registry with BaseManager as its base, and
// ties seven field names to public members: the consent state, the interstitial delay override and
// the images. The private pacing state is not registered.
PLATFORM_REGISTER_COMPONENT(Varnholt::GameUtils::AdsManager) {
    type.Base<BaseManager>()
        .Field("isConsentFlowShown", &AdsManager::isConsentFlowShown)
        .Field("consentFlowStatus", &AdsManager::consentFlowStatus)
        .Field("delayInterstitialOverride", &AdsManager::delayInterstitialOverride)
        .Field("iInterstitial", &AdsManager::iInterstitial)
        .Field("iLoader", &AdsManager::iLoader)
        .Field("iBanner", &AdsManager::iBanner)
        .Field("iNoVideo", &AdsManager::iNoVideo);
}
