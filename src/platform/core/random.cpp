/*
 * Keeps one generator state of four 64-bit words: NextBits advances it, and the integer, float and
 * sphere helpers shape its output. InitState rewrites the whole state, so a seed followed by the
 * same order of calls repeats the same numbers.
 */
#include "platform/core/random.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace platform {
namespace {
// xoshiro256** seeded through splitmix64: portable, so a seed means the same run on every machine.
struct State {
    uint64_t s[4];
};
State& S() {
    // Before any InitState the state is the one that seeding with this constant gives, so an
    // unseeded run repeats too.
    static State st = [] {
        State x{};
        uint64_t z = 0x9E3779B97F4A7C15ull;
        for (auto& v : x.s) {
            z += 0x9E3779B97F4A7C15ull;
            uint64_t t = z;
            t = (t ^ (t >> 30)) * 0xBF58476D1CE4E5B9ull;
            t = (t ^ (t >> 27)) * 0x94D049BB133111EBull;
            v = t ^ (t >> 31);
        }
        return x;
    }();
    return st;
}
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::InitState(uint64_t seed) {
    uint64_t z = seed;
    for (auto& v : S().s) {
        z += 0x9E3779B97F4A7C15ull;
        uint64_t t = z;
        t = (t ^ (t >> 30)) * 0xBF58476D1CE4E5B9ull;
        t = (t ^ (t >> 27)) * 0x94D049BB133111EBull;
        v = t ^ (t >> 31);
    }
}

uint64_t Random::NextBits() {
    auto& s = S().s;
    uint64_t result = Rotl(s[1] * 5, 7) * 9;
    uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits because the distance between two ints can overflow an int. Range(3, 7)
    // has a span of 4, adds 0 to 3 and gives 3 to 6.
    uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    return int(int64_t(minInclusive) + int64_t(NextBits() % span));
}

float Random::value() {
    // Keeps the top 24 bits, which a float holds exactly; dividing by 2^24 - 1 makes both 0 and 1
    // reachable.
    return float(NextBits() >> 40) / float((1u << 24) - 1);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

glm::vec3 Random::onUnitSphere() {
    float z = Range(-1.f, 1.f);
    float a = Range(0.f, 6.2831853f);
    // Rounding could push 1 - z * z just below 0, where sqrt gives NaN.
    float r = std::sqrt(std::max(0.f, 1.f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

glm::vec3 Random::insideUnitSphere() {
    // Volume grows with the cube of the radius, so without the cube root points would crowd the
    // centre.
    return onUnitSphere() * std::cbrt(value());
}

}  // namespace platform
