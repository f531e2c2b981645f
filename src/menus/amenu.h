#pragma once
// AMenu: a screen of the game; the state machine shows and hides it.
#include <functional>

#include "core/vhbehaviour.h"
#include "platform/core/gameobject.h"

namespace Varnholt {

class AMenu : public VHBehaviour {
  public:
    // "Display" and "Hide" answer by name even before the menu was first shown (a scene's button opens a
    // hidden menu that has not woken up yet).
    AMenu() {
        BindMethod("Display", [this] { Display(); });
        BindMethod("Hide", [this] { Hide(); });
    }
    virtual void Display() { gameObject()->SetActive(true); }
    virtual void Hide() { gameObject()->SetActive(false); }

  protected:
    // Buttons that lead away from a screen ask for an interstitial and act in its callback (at once when
    // none is shown).
    static void ThroughInterstitial(std::function<void()> action);
};

}  // namespace Varnholt
