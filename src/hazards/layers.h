#pragma once
// Which of the game's physics layers meet, as the hazards need it. Obstacles (11) and the boss (14) are the
// blast layers; the others keep flying things from bumping into the mecha, the pilot or each other.
#include <cstdint>

#include "core/gamelayers.h"

namespace Varnholt {

struct HazardLayers {
    static constexpr int kMecha = GameLayers::kMecha;              // the mecha, its cockpit, the pilot
    static constexpr int kGround = GameLayers::kGround;            // what rocks roll and pieces land on
    static constexpr int kObstacles = GameLayers::kObstacles;      // what hurts, breaks or is flung
    static constexpr int kDebris = GameLayers::kDebris;            // a broken wall's pieces
    static constexpr int kProjectiles = GameLayers::kProjectiles;  // bullets, bombs, the drill's reach
    static constexpr int kBoss = GameLayers::kBoss;
    static constexpr int kArmour = GameLayers::kArmour;  // plates that stop bullets and nothing else
    static constexpr uint32_t kBlastMask = (1u << kObstacles) | (1u << kBoss);  // 0x4800

    // Sets which pairs collide; the same every time, so any level may call it.
    static void SetUp();
};

}  // namespace Varnholt
