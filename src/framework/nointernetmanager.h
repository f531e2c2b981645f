#pragma once
// NoInternetManager: the blocking screen shown while the device has no network connection.
// Placeholder: the platform's reachability is not wired yet; the connection counts as reachable, so the
// screen stays hidden.
#include "framework/basemanager.h"

namespace Varnholt::GameUtils {

class NoInternetManager : public BaseManager {
  public:
    platform::Ref<platform::GameObject> canvas;

    void Awake() override;
    void CheckInternet();
};

}  // namespace Varnholt::GameUtils
