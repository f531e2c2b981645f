#pragma once
// NoInternetManager: the blocking screen shown while the device has no network connection. The home menu
// asks for a check every frame in which no ad is on screen.
#include "framework/basemanager.h"

namespace Varnholt::GameUtils {

class NoInternetManager : public BaseManager {
  public:
    platform::Ref<platform::GameObject> canvas;

    void Awake() override;
    void Update() override;
    // Shows the screen exactly when the platform reports the internet as not reachable.
    void CheckInternet();
};

}  // namespace Varnholt::GameUtils
