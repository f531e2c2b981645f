/*
 * Loads the framework prefab, instantiates it inside a scene batch and hands the caller's
 * configuration to its VHManager before the creation hooks can read it.
 */
#include "framework/frameworkroot.h"

#include "framework/vhmanager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/prefab.h"

namespace Varnholt::GameUtils {

using namespace platform;

GameObject* BuildFrameworkRoot(std::shared_ptr<VHConfig> config) {
    PrefabRef prefab = Resources::Load<Prefab>(FRAMEWORK_PREFAB);
    if (!prefab) {
        PLOG_ERROR("framework", "[GameUtils] " << FRAMEWORK_PREFAB << " cannot be loaded; no framework root");
        return nullptr;
    }
    // The outer batch holds the creation hooks back until the configuration is in place.
    Scene& scene = Engine::current().scene();
    scene.BeginBatch();
    Ref<GameObject> root = Instantiate(prefab);
    if (root && config) {
        if (auto* vh = root->GetComponent<VHManager>()) vh->vhConfig = std::move(config);
    }
    scene.EndBatch();
    // Read only after the batch has ended: the hooks run there, and a surplus root that removed
    // itself then reads as null.
    return root.get();
}

}  // namespace Varnholt::GameUtils
