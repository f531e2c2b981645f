#include "analytics/mmpmanager.h"

namespace Varnholt::GameUtils {

void MmpManager::Init() {
    _initialized = true;
    OnMmpsInit.Invoke();
}

void MmpManager::SendEvent(const std::string& eventName) {
    PLOG_DEBUG("mmp", "event " << eventName);
}

void MmpManager::SetConsent(bool consent) {
    PLOG_DEBUG("mmp", "consent " << (consent ? "given" : "refused"));
}

}  // namespace Varnholt::GameUtils
