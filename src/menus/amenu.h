#pragma once
// AMenu: a screen of the game; the state machine shows and hides it.
#include "core/vhbehaviour.h"

namespace Varnholt {

class AMenu : public VHBehaviour {
  public:
    virtual void Display() { gameObject()->SetActive(true); }
    virtual void Hide() { gameObject()->SetActive(false); }
};

}  // namespace Varnholt
