#include "core/gamelayers.h"

#include "platform/physics/layers.h"

namespace Varnholt {

void GameLayers::SetNames() {
    using platform::Layers;
    Layers::SetLayerName(kDefault, "Default");
    Layers::SetLayerName(kMecha, "Mecha");
    Layers::SetLayerName(kObstacles, "Obstacles");
    Layers::SetLayerName(kBoss, "Boss");
}

namespace {
[[maybe_unused]] const bool g_layerNamesSet = (GameLayers::SetNames(), true);
}  // namespace

}  // namespace Varnholt
