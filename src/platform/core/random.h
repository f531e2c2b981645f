#pragma once
// The one seedable random source of the engine: the same seed gives the same run.
#include <cstdint>

#include <glm/vec3.hpp>

namespace platform {

class Random {
  public:
    static void InitState(uint64_t seed);
    // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static float value();  // [0, 1]
    static glm::vec3 insideUnitSphere();
    static glm::vec3 onUnitSphere();
    static uint64_t NextBits();
};

}  // namespace platform
