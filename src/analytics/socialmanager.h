#pragma once
// SocialManager: starts the social-network SDK and reports the app's activation; while the SDK covers
// the game, game time stands still.
#include "framework/basemanager.h"

namespace Varnholt::GameUtils {

class SocialManager : public BaseManager {
  public:
    void Awake() override;
    void Update() override;
    bool isEnable() const { return _isEnable; }

  private:
    void OnInitComplete();
    void OnHideGame(bool isGameShown);
    bool _isEnable = false;
};

// AnalyticsServiceManager: prepares the analytics service (checks its dependencies, then enables its data
// collection). Lives on an object of its own beside the managers.
class AnalyticsServiceManager : public platform::Behaviour {
  public:
    void Start() override;
};

}  // namespace Varnholt::GameUtils
