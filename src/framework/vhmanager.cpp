#include "framework/vhmanager.h"

namespace Varnholt::GameUtils {

void VHManager::Awake() {
    if (instance) {
        platform::DestroyImmediate(gameObject());
        return;
    }
    instance = this;
    VHBehaviour::Awake();
    platform::DontDestroyOnLoad(gameObject());
}

}  // namespace Varnholt::GameUtils
