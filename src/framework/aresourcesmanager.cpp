/*
 * Contains the untyped parts of resource loading: fetching JSON text, reporting failures and
 * releasing unused assets. Callers only set a flag to ask for a release, and Update does the work.
 */
#include "framework/aresourcesmanager.h"

#include "framework/vhconfig.h"
#include "framework/vhmanager.h"
#include "platform/core/log.h"

namespace Varnholt {

std::shared_ptr<platform::TextAsset> AResourcesManager::LoadJsonText(const std::string& file) const {
    auto text = platform::Resources::TryLoad<platform::TextAsset>(file);
    if (!text) DebugLog("[JSON]: " + file + " not found !");
    return text;
}

void AResourcesManager::ReportBadJson(const std::string& file, const platform::JsonFailure& failure) {
    if (failure.badText)
        PLOG_WARN("resources", "[JSON]: " << file << " is not valid JSON");
    else
        PLOG_WARN("resources", "[JSON]: " << file << " does not match its type: " << failure.reason);
}

// Stays silent unless a VHManager with a config exists and its GUResourceLoad category is on.
void AResourcesManager::DebugLog(const std::string& message) const {
    auto* vh = GameUtils::VHManager::instance.get();
    if (!vh || !vh->vhConfig) return;
    if (!vh->vhConfig->HasLog(GameUtils::VHLogCategories::GUResourceLoad)) return;
    platform::Log::Info("resources", "[GameUtils - Ressource Loader] " + message);
}

// The flag is cleared before the release, so ten requests made before this frame cost one release
// and raise the count by one.
void AResourcesManager::Update() {
    if (!_needUnload) return;
    _needUnload = false;
    ++_releases;
    platform::Resources::UnloadUnusedAssets();
}

}  // namespace Varnholt
