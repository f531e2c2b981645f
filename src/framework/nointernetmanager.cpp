#include "framework/nointernetmanager.h"

namespace Varnholt::GameUtils {

void NoInternetManager::Awake() {
    BaseManager::Awake();
    if (canvas) canvas->SetActive(false);
}

void NoInternetManager::CheckInternet() {
    if (canvas && canvas->activeSelf()) canvas->SetActive(false);
}

}  // namespace Varnholt::GameUtils
