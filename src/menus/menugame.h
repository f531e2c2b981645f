#pragma once
// MenuGame: the in-game HUD with the joystick and the bomb and charge counters.
// Until the HUD's buttons and cool-downs are built, it keeps the counters and shows and hides itself.
#include "menus/amenu.h"

namespace platform {
class Text;
}

namespace Varnholt {

class UiJoystick;

class MenuGame : public AMenu {
  public:
    platform::Ref<UiJoystick> uiJoystick;         // the pilot listens to its moves
    platform::Ref<platform::Text> CounterBomb;    // shows `bomb`
    platform::Ref<platform::Text> CounterCharge;  // shows `charge`

    int bomb() const { return _bomb; }
    void SetBomb(int v) { _bomb = v; }
    int charge() const { return _charge; }
    void SetCharge(int v) { _charge = v; }
    bool chargeInfini = false;
    void InteractableButton() {}
    // One more bomb (isBomb) or charge, with the pickup sound and a pulse of the counter `text`.
    void IncrementBombFire(platform::Text* text, bool isBomb);

  private:
    int _bomb = 0, _charge = 0;
};

}  // namespace Varnholt
