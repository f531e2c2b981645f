#include "hazards/layers.h"

#include "platform/physics/physics.h"

namespace Varnholt {

using namespace platform;

void HazardLayers::SetUp() {
    for (int l = 0; l < Layers::kCount; ++l) {
        // Rocks and flung obstacles roll on the ground, broken pieces land on it; nothing else meets it.
        Physics::IgnoreLayerCollision(kGround, l, l != kObstacles && l != kDebris);
        // Armour exists for bullets.
        Physics::IgnoreLayerCollision(kArmour, l, l != kProjectiles);
    }
    // Pieces of a wall hit nothing but the ground (a burst of ten walls stays cheap).
    Physics::IgnoreLayerCollision(kDebris, kMecha);
    Physics::IgnoreLayerCollision(kDebris, kDebris);
    Physics::IgnoreLayerCollision(kDebris, kProjectiles);
    Physics::IgnoreLayerCollision(kDebris, kObstacles);
    // Projectiles leave the mecha that fires them, and each other, alone.
    Physics::IgnoreLayerCollision(kProjectiles, kMecha);
    Physics::IgnoreLayerCollision(kProjectiles, kProjectiles);
    Physics::IgnoreLayerCollision(kArmour, kProjectiles, false);
}

}  // namespace Varnholt
