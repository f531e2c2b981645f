#pragma once
// CockpitBounds: where the pilot's feet may be inside the cockpit, a box in its object's own frame. The
// pilot's runs are kept inside it, and a pilot found outside it anyway is put back on the departure point.
#include <glm/vec3.hpp>

#include "core/vhbehaviour.h"

namespace Varnholt {

class CockpitBounds : public VHBehaviour {
  public:
    glm::vec3 center{0};
    glm::vec3 size{1};  // full extents, not halves
    // How far outside the box the feet may stray (a push, a step's overshoot) before they are put back.
    float tolerance = 0.4f;

    // The world point moved into the box along x and z (the height is the physics' business).
    glm::vec3 ClampWalk(const glm::vec3& world) const;
    // Whether a world point lies inside the box grown by `tolerance`.
    bool Holds(const glm::vec3& world) const;
};

}  // namespace Varnholt
