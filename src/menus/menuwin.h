#pragma once
// MenuWin: the win screen; its next button goes home through an interstitial.
// Until the skill progress is built, the next button is all it has.
#include "menus/amenu.h"

namespace platform {
class Button;
}

namespace Varnholt {

class MenuWin : public AMenu {
  public:
    platform::Ref<platform::Button> bNext;
    void Start() override;
};

}  // namespace Varnholt
