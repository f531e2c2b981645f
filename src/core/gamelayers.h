#pragma once
// GameLayers: the game's physics layers by number, and the names the engine knows them by; GameTags and
// GameStations: the tags and the station kinds the content uses. The one source of these for the C++ code
// and the content generators (tools/levels/constants.py reads this file).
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

struct GameTags {
    static constexpr const char* kPlayer = "Player";  // the pilot
    static constexpr const char* kMecha = "Mecha";
    static constexpr const char* kObstacles = "Obstacles";  // bodies that hurt the mecha
    static constexpr const char* kAttack = "Attack";        // trigger volumes that hurt the mecha
    static constexpr const char* kItem = "Item";            // pickups
    static constexpr const char* kObstacle = "Obstacle";    // bodies a bomb goes off on
    static constexpr const char* kDestroyer = "Destroyer";  // colliders that break walls and hurt the boss
};

// The stations of a cockpit, each an object of that name under the mecha's Activator.
struct GameStations {
    static constexpr const char* kKinds[] = {"LeverL", "LeverR", "Drill",  "Gun",  "Fly",
                                             "Dive",   "Bomb",   "Charge", "Boost"};
};

}  // namespace Varnholt
