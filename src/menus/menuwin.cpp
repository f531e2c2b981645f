#include "menus/menuwin.h"

#include "core/game.h"
#include "platform/ui/button.h"

namespace Varnholt {

void MenuWin::Start() {
    if (!bNext) return;
    bNext->onClick.AddListener([] {
        ThroughInterstitial([] {
            if (GAME) GAME->SetState(Game::States::Home);
        });
    });
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::MenuWin) {
    type.Field("bNext", &Varnholt::MenuWin::bNext);
}
