#pragma once
// MenuLose: the lose screen with the retry button.
#include "menus/amenu.h"

namespace platform {
class Button;
}

namespace Varnholt {

class MenuLose : public AMenu {
  public:
    platform::Ref<platform::Button> bRetry;
    void Start() override;
};

}  // namespace Varnholt
