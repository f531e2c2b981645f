#pragma once
// ResourcesManager: the level-map holder that chooses and builds each level's map.
#include "core/vhbehaviour.h"

namespace Varnholt {
class ResourcesManager : public VHBehaviour {};
}  // namespace Varnholt
