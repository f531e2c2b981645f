#pragma once
// MmpManager: the attribution services' owner: initialises them when the ads manager asks, announces that
// moment, and forwards named events and consent changes.
// Placeholder: no attribution adapter is wired yet, so it behaves as with both services switched off: Init
// raises OnMmpsInit, and events reach no service (they are written at debug level, category "mmp").
#include <string>

#include "framework/basemanager.h"

namespace Varnholt::GameUtils {

class MmpManager : public BaseManager {
  public:
    // Raised once the adapters are initialised; the launch and retention events wait on it.
    platform::Event<> OnMmpsInit;

    void Init();
    void SendEvent(const std::string& eventName);
    void SetConsent(bool consent);
    bool initialized() const { return _initialized; }

  private:
    bool _initialized = false;
};

}  // namespace Varnholt::GameUtils
