#pragma once
// The framework root: an instance of the prefab "Prefabs/Framework" (a "VHManager" object with one child
// per manager, the settings panel hidden). Its creation hooks run root first, then the children in file
// order (MmpManager before AdsManager).
#include <memory>
#include <string>

#include "framework/vhconfig.h"

namespace platform {
class GameObject;
}

namespace Varnholt::GameUtils {

inline const std::string FRAMEWORK_PREFAB = "Prefabs/Framework";

// Instantiates the root as a new root of the current scene; `config` replaces the asset the prefab names.
// Returns the root, or null when a root already lived (the new one then removed itself) or the prefab
// cannot be loaded (logged).
platform::GameObject* BuildFrameworkRoot(std::shared_ptr<VHConfig> config = nullptr);

}  // namespace Varnholt::GameUtils
