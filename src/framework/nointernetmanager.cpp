/*
 * Drives the no-connection screen from a reachability probe. Update names the probe address and
 * polls on each call; CheckInternet polls again and makes the canvas match the answer. The canvas
 * starts hidden.
 */
#include "framework/nointernetmanager.h"

#include "analytics/requestmanager.h"
#include "platform/net/reachability.h"

namespace Varnholt::GameUtils {

using namespace platform;

namespace {
// The games API's host answers the probe: "http://host:port/v" -> "http://host:port/".
std::string ProbeAddress() {
    std::string base = RequestManager::DEV_MODE ? RequestManager::URL_DEV : RequestManager::URL_PROD;
    auto scheme = base.find("://");
    if (scheme == std::string::npos) return {};
    // The search starts past "://", so the scheme's own slashes are not taken for the start of the
    // path.
    auto slash = base.find('/', scheme + 3);
    return slash == std::string::npos ? base + "/" : base.substr(0, slash + 1);
}
}  // namespace

void NoInternetManager::Awake() {
    BaseManager::Awake();
    if (canvas) canvas->SetActive(false);
}

void NoInternetManager::Update() {
    Reachability::SetProbeUrl(ProbeAddress());
    Reachability::Poll();
}

void NoInternetManager::CheckInternet() {
    // The probe's answer of this very frame counts.
    Reachability::Poll();
    bool offline = !Reachability::IsReachable();
    if (canvas && canvas->activeSelf() != offline) canvas->SetActive(offline);
}

}  // namespace Varnholt::GameUtils
