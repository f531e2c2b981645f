/*
 * Enters the game's layer names in the engine's table during static initialisation.
 */
#include "core/gamelayers.h"

#include "platform/physics/layers.h"

namespace Varnholt {

void GameLayers::SetNames() {
    using platform::Layers;
    Layers::SetLayerName(kDefault, "Default");
    Layers::SetLayerName(kMecha, "Mecha");
    Layers::SetLayerName(kGround, "Ground");
    Layers::SetLayerName(kObstacles, "Obstacles");
    Layers::SetLayerName(kDebris, "Debris");
    Layers::SetLayerName(kProjectiles, "Projectiles");
    Layers::SetLayerName(kBoss, "Boss");
    Layers::SetLayerName(kArmour, "Armour");
}

namespace {
// The comma expression calls SetNames and yields true; the constant exists only to make that call
// happen.
[[maybe_unused]] const bool g_layerNamesSet = (GameLayers::SetNames(), true);
}  // namespace

}  // namespace Varnholt
