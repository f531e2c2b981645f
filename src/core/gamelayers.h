#pragma once
// GameLayers: the game's physics layers by number, and the names the engine knows them by.
namespace Varnholt {

struct GameLayers {
    static constexpr int kDefault = 0;
    static constexpr int kMecha = 9;
    static constexpr int kGround = 10;
    static constexpr int kObstacles = 11;
    static constexpr int kDebris = 12;
    static constexpr int kProjectiles = 13;
    static constexpr int kBoss = 14;
    static constexpr int kArmour = 15;

    // Gives the engine's layer table the game's names ("Mecha", "Ground", "Obstacles", "Debris",
    // "Projectiles", "Boss", "Armour"). Runs once at start
    // from a static initialiser, so every program linked with the game finds them; call it again after
    // Layers::ResetNames.
    static void SetNames();
};

}  // namespace Varnholt
