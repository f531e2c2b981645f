#pragma once
// SocialManager: starts the social-network SDK.
// Placeholder: the SDK is not wired yet; it behaves as with no SocialAppId: a not-initialised warning at
// creation.
#include "framework/basemanager.h"

namespace Varnholt::GameUtils {

class SocialManager : public BaseManager {
  public:
    void Awake() override;
};

}  // namespace Varnholt::GameUtils
