#pragma once
// The physics layers of the hazards and which of them meet. Obstacles (11) and the boss (14) are the blast
// layers; the others keep flying things from bumping into the mecha, the pilot or each other.
#include <cstdint>

namespace Varnholt {

struct HazardLayers {
    static constexpr int kMecha = 9;         // the mecha, its cockpit, the pilot
    static constexpr int kGround = 10;       // what rocks roll on; nothing else touches it
    static constexpr int kObstacles = 11;    // everything that hurts, breaks or is flung
    static constexpr int kDebris = 12;       // a broken wall's pieces
    static constexpr int kProjectiles = 13;  // bullets, bombs, the drill's reach
    static constexpr int kBoss = 14;
    static constexpr int kArmour = 15;  // plates that stop bullets and nothing else
    static constexpr uint32_t kBlastMask = (1u << kObstacles) | (1u << kBoss);  // 0x4800

    // Names the layers and sets which pairs collide; the same every time, so any level may call it.
    static void SetUp();
};

}  // namespace Varnholt
