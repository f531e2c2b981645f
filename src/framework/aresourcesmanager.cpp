#include "framework/aresourcesmanager.h"

#include "framework/vhconfig.h"
#include "framework/vhmanager.h"

namespace Varnholt {

void AResourcesManager::DebugLog(const std::string& message) const {
    auto* vh = GameUtils::VHManager::instance.get();
    if (!vh || !vh->vhConfig) return;
    if (!vh->vhConfig->HasLog(GameUtils::VHLogCategories::GUResourceLoad)) return;
    platform::Log::Info("resources", "[GameUtils - Ressource Loader] " + message);
}

void AResourcesManager::Update() {
    if (!_needUnload) return;
    _needUnload = false;
    ++_releases;
    platform::Resources::UnloadUnusedAssets();
}

}  // namespace Varnholt
