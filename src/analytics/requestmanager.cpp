#include "analytics/requestmanager.h"

#include "framework/vhdatamanager.h"
#include "framework/vhmanager.h"

namespace Varnholt::GameUtils {

std::string RequestManager::GetDeviceKey() const {
    auto* vh = vhManager();
    return vh && vh->vhConfig ? vh->vhConfig->deviceKey() : std::string();
}

std::string RequestManager::GetGameKey() const {
    auto* vh = vhManager();
    return vh && vh->vhConfig ? vh->vhConfig->gameVhId : std::string();
}

std::string RequestManager::GetAdvertisingId() const {
    auto* vh = vhManager();
    return vh && vh->dataManager ? vh->dataManager->GetAdvertisingId() : std::string();
}

void RequestManager::DebugLog(const std::string& message) const {
    auto* vh = vhManager();
    if (!vh || !vh->vhConfig || !vh->vhConfig->HasLog(VHLogCategories::GURequests)) return;
    platform::Log::Info("request", "[GameUtils - Request]" + message);
}

}  // namespace Varnholt::GameUtils
