#include "menus/menuwin.h"

#include "ads/adsmanager.h"
#include "core/game.h"
#include "framework/vhmanager.h"
#include "platform/ui/button.h"

namespace Varnholt {

void MenuWin::Start() {
    if (!bNext) return;
    bNext->onClick.AddListener([] {
        auto* vh = VHBehaviour::VHMANAGER.get();
        auto next = [] {
            if (VHBehaviour::GAME) VHBehaviour::GAME->SetState(Game::States::Home);
        };
        if (vh && vh->adsManager)
            vh->adsManager->ShowInterstitial(next, -1, false);
        else
            next();
    });
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::MenuWin) {
    type.Field("bNext", &Varnholt::MenuWin::bNext);
}
