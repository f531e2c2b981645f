#pragma once
// MenuGame: the in-game HUD with the bomb and charge counters.
// Until the HUD's buttons and cool-downs are built, it keeps the counters and shows and hides itself.
#include "menus/amenu.h"

namespace Varnholt {

class MenuGame : public AMenu {
  public:
    int bomb() const { return _bomb; }
    void SetBomb(int v) { _bomb = v; }
    int charge() const { return _charge; }
    void SetCharge(int v) { _charge = v; }
    bool chargeInfini = false;
    void InteractableButton() {}

  private:
    int _bomb = 0, _charge = 0;
};

}  // namespace Varnholt
