#pragma once
// HazardSense: what the bot reads of the hazards ahead (intact breakable walls and which tool breaks each,
// obstacles that roll at the mecha) and which of the mecha's tools a player would use now: the gun from
// afar, the drill up close, a bomb thrown at a wall in range. Both bots (walking and panel) ask it.
#include <vector>

namespace platform {
class Collider;
class GameObject;
}  // namespace platform

namespace Varnholt {

class Map;

class HazardSense {
  public:
    struct Wall {
        float x0, x1;  // map-local x extent of its model
        float zFace;   // world z of its face
        bool drillable;
        bool shootable;
    };
    struct Tools {
        bool gun = false;
        bool drill = false;
        bool bomb = false;  // throw one now
    };

    // Reads the intact walls of the map (mapX: the map's world x, so that extents are map-local), and where
    // the mecha's tools reach: the gun's muzzle and the drill's reach, across the mecha.
    void Read(Map* map, float mapX, const platform::GameObject* mecha);
    const std::vector<Wall>& walls() const { return _walls; }

    // The intact wall a collider belongs to (its index in walls()), or -1.
    int WallOf(const platform::Collider* c) const;
    // The world z velocity of a collider's body beyond the map's own motion (a rolling rock's), or 0.
    static float OwnSpeedZ(const platform::Collider* c);

    // Whether standing at map-local x when the wall comes, a tool breaks it first.
    bool Clears(int wall, float x) const;
    // What to use now, standing at map-local x; bombs: whether one is at hand.
    Tools Choose(float x, bool bombAtHand) const;

  private:
    float _gunX = 2.7f;       // the muzzle's x from the mecha's centre (the right arm)
    float _drillHalf = 3.5f;  // half the drill reach's width
    std::vector<Wall> _walls;
    std::vector<const void*> _ids;  // each wall's component, to find a collider's wall
};

}  // namespace Varnholt
