#include "framework/nointernetmanager.h"

#include "framework/vhconfig.h"
#include "framework/vhmanager.h"
#include "platform/net/reachability.h"

namespace Varnholt::GameUtils {

using namespace platform;

void NoInternetManager::Awake() {
    BaseManager::Awake();
    if (canvas) canvas->SetActive(false);
}

void NoInternetManager::Update() {
    // Whether there is a network, never whether our own API answers (that is the outbox's business).
    auto* vh = vhManager();
    Reachability::SetProbeUrl(vh && vh->vhConfig ? vh->vhConfig->reachabilityProbeUrl : std::string());
    Reachability::Poll();
}

void NoInternetManager::CheckInternet() {
    // The probe's answer of this very frame counts.
    Reachability::Poll();
    bool offline = !Reachability::IsReachable();
    if (canvas && canvas->activeSelf() != offline) canvas->SetActive(offline);
}

}  // namespace Varnholt::GameUtils
