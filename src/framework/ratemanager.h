#pragma once
// RateManager: wraps the platform's store-rating popup.
// Placeholder: the popup is not wired yet; it behaves as with RateBoxShow off: never open, never shown.
#include "framework/basemanager.h"

namespace Varnholt::GameUtils {

class RateManager : public BaseManager {
  public:
    bool IsShow() const { return false; }
    void Show(bool /*force*/) {}
    void OnGameFinished(bool /*levelComplete*/) {}
};

}  // namespace Varnholt::GameUtils
