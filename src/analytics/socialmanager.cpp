#include "analytics/socialmanager.h"

#include "framework/vhmanager.h"

namespace Varnholt::GameUtils {

void SocialManager::Awake() {
    BaseManager::Awake();
    VHConfig::LogWarning("[Social] not init");
}

}  // namespace Varnholt::GameUtils
