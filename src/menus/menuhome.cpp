/*
 * Wires the home screen's two buttons, play to the Playing state by way of ThroughInterstitial and
 * settings to the settings window, and asks for an internet check from its late update.
 */
#include "menus/menuhome.h"

#include "ads/adsmanager.h"
#include "core/agame.h"
#include "framework/nointernetmanager.h"
#include "framework/settingmanager.h"
#include "framework/vhmanager.h"
#include "platform/ui/button.h"

namespace Varnholt {

using namespace platform;

void MenuHome::Start() {
    if (bPlay) {
        bPlay->onClick.AddListener([] {
            ThroughInterstitial([] {
                if (GAME) GAME->SetState(AGame::States::Playing);
            });
        });
    }
    if (bSetting) {
        bSetting->onClick.AddListener([] {
            auto* vh = VHBehaviour::VHMANAGER.get();
            if (vh && vh->settingManager) vh->settingManager->Show();
        });
    }
}

void MenuHome::LateUpdate() {
    auto* vh = VHMANAGER.get();
    if (!vh) return;
    auto* ads = vh->adsManager.get();
    // A visible rewarded or interstitial ad holds the check back for that frame; without an ads
    // manager the check still runs.
    if (ads && (ads->rewardedVisible || ads->interstitialVisible)) return;
    if (vh->noInternetManager) vh->noInternetManager->CheckInternet();
}

}  // namespace Varnholt

#include "menus/menugame.h"
#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::MenuHome) {
    using Varnholt::MenuHome;
    type.Field("bPlay", &MenuHome::bPlay)
        .Field("bSetting", &MenuHome::bSetting)
        .Field("bonusMenu", &MenuHome::bonusMenu);
}
