#pragma once
// Bindings that the scene makes without code of its own:
// UI_ClickMessage: a click on the button of its object calls a named method on a target object (a menu's
// "Display", the wallet's "CheatGiveCoin"), as a scene's button binding would.
// UI_DevelopmentOnly: its object is hidden in a release build (QA controls such as the debug coin grant).
#include <string>

#include "core/vhbehaviour.h"

namespace Varnholt {

class UI_ClickMessage : public VHBehaviour {
  public:
    platform::Ref<platform::GameObject> target;
    std::string method;

    void Awake() override;
};

class UI_DevelopmentOnly : public VHBehaviour {
  public:
    void Awake() override;
};

}  // namespace Varnholt
