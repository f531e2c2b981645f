/*
 * Hands a menu's follow-up action to the ads manager when there is one, and runs it directly
 * otherwise.
 */
#include "menus/amenu.h"

#include "ads/adsmanager.h"
#include "framework/vhmanager.h"

namespace Varnholt {

void AMenu::ThroughInterstitial(std::function<void()> action) {
    auto* vh = VHMANAGER.get();
    if (vh && vh->adsManager)
        vh->adsManager->ShowInterstitial(std::move(action), -1, false);
    else
        action();
}

}  // namespace Varnholt
