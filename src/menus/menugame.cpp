#include "menus/menugame.h"

#include <string>

#include "pilot/player.h"
#include "pilot/uijoystick.h"
#include "platform/data/registry.h"
#include "platform/tween/tween.h"
#include "platform/ui/text.h"

namespace Varnholt {

using namespace platform;

void MenuGame::IncrementBombFire(Text* text, bool isBomb) {
    PlayPilotSound("Pickup", 1);
    if (text) {
        Transform* t = text->transform();
        Tween::Scale(t, 2.f, 0.1f).OnComplete([ref = Ref<Transform>(t)] {
            if (ref) Tween::Scale(ref.get(), 1.f, 0.1f);
        });
    }
    int value = isBomb ? ++_bomb : ++_charge;
    if (text) text->SetText(std::to_string(value));
    InteractableButton();
}

}  // namespace Varnholt

PLATFORM_REGISTER_COMPONENT(Varnholt::MenuGame) {
    using Varnholt::MenuGame;
    type.Field("uiJoystick", &MenuGame::uiJoystick)
        .Field("CounterBomb", &MenuGame::CounterBomb)
        .Field("CounterCharge", &MenuGame::CounterCharge)
        .Field("chargeInfini", &MenuGame::chargeInfini)
        .ReadOnly("bomb", &MenuGame::bomb)
        .ReadOnly("charge", &MenuGame::charge);
}
