#pragma once
// The framework root built in code: a "VHManager" object with one child per manager, the settings panel
// hidden. Its creation hooks run root first, then the children in order (MmpManager before AdsManager).
#include <memory>

#include "framework/vhconfig.h"
#include "platform/core/core.h"

namespace Varnholt::GameUtils {

// Builds the hierarchy as a new root of the current scene. `config` null: the root loads VHConfigData.
// Returns the root, or null when a root already lived (the new one then removed itself).
platform::GameObject* BuildFrameworkRoot(std::shared_ptr<VHConfig> config = nullptr);

}  // namespace Varnholt::GameUtils
