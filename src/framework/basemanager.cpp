/*
 * The creation hook runs a lookup that fills two static references shared by the managers, and the
 * accessors only read them, giving null until a component is found. Destruction reaches the
 * derived hook only when neither the manager's own flag nor the engine's reports a quit.
 */
#include "framework/basemanager.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "framework/crosspromo.h"
#include "framework/vhmanager.h"
#include "platform/core/engine.h"

namespace Varnholt::GameUtils {

using namespace platform;

Ads* BaseManager::crossPromo() const {
    return CROSSPROMO.get();
}

void BaseManager::Lookup() {
    if (VHMANAGER && CROSSPROMO) return;
    for (GameObject* root : Engine::current().scene().rootGameObjects()) {
        if (!VHMANAGER) VHMANAGER = root->GetComponentInChildren<VHManager>(true);
        if (!CROSSPROMO) CROSSPROMO = root->GetComponentInChildren<Ads>(true);
        if (VHMANAGER && CROSSPROMO) return;
    }
}

void BaseManager::Awake() {
    Lookup();
}

void BaseManager::OnApplicationQuit() {
    isQuitting = true;
}

void BaseManager::OnDestroy() {
    // The engine's flag covers managers whose objects were hidden when the quit arrived.
    if (!isQuitting && !Engine::current().isQuitting()) OnDestroyNotQuitting();
}

std::string BaseManager::ShortTypeName(const char* mangled) {
    int status = 0;
    // __cxa_demangle allocates its buffer with malloc, so the deleter has to be free.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                             std::free);
    std::string n = status == 0 && d ? d.get() : mangled;
    // "Varnholt::GameUtils::RatePopup" gives "RatePopup"; a name without "::" is returned whole.
    auto colon = n.rfind("::");
    return colon == std::string::npos ? n : n.substr(colon + 2);
}

}  // namespace Varnholt::GameUtils
