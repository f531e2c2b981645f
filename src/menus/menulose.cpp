#include "menus/menulose.h"

#include "ads/adsmanager.h"
#include "core/game.h"
#include "framework/vhmanager.h"
#include "platform/ui/button.h"

namespace Varnholt {

void MenuLose::Start() {
    if (!bRetry) return;
    bRetry->onClick.AddListener([] {
        auto* vh = VHBehaviour::VHMANAGER.get();
        auto retry = [] {
            if (VHBehaviour::GAME) VHBehaviour::GAME->SetState(Game::States::Home);
        };
        if (vh && vh->adsManager)
            vh->adsManager->ShowInterstitial(retry, -1, false);
        else
            retry();
    });
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::MenuLose) {
    type.Field("bRetry", &Varnholt::MenuLose::bRetry);
}
