#pragma once
// MenuHome: the home screen with the play and settings buttons and the bonus offer.
#include "menus/amenu.h"

namespace platform {
class Button;
}

namespace Varnholt {

class MenuHome : public AMenu {
  public:
    platform::Ref<platform::Button> bPlay;
    platform::Ref<platform::Button> bSetting;
    platform::Ref<AMenu> bonusMenu;  // the bonus offer (a BMReward of modules/)

    void Start() override;
    void LateUpdate() override;
};

}  // namespace Varnholt
