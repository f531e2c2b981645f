#pragma once
// BMReward: the home menu's bonus offer. Until bonuses exist there is nothing to offer, so it hides itself.
#include "menus/amenu.h"

namespace Varnholt {

class BMReward : public AMenu {
  public:
    void Display() override { Hide(); }
};

}  // namespace Varnholt
