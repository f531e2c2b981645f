/*
 * Binds the retry button so that a click passes through ThroughInterstitial and then puts the game
 * in its Home state, not straight back into play.
 */
#include "menus/menulose.h"

#include "core/agame.h"
#include "platform/ui/button.h"

namespace Varnholt {

void MenuLose::Start() {
    if (!bRetry) return;
    bRetry->onClick.AddListener([] {
        ThroughInterstitial([] {
            if (GAME) GAME->SetState(AGame::States::Home);
        });
    });
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::MenuLose) {
    type.Field("bRetry", &Varnholt::MenuLose::bRetry);
}
