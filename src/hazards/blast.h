#pragma once
// Bombs and their blasts:
// Bomb: goes off when it touches an "Obstacle" or the boss, or when it is told to; a spent bomb is hidden;
// Explosion: once, as it comes to life, hurts the boss and breaks and flings every obstacle within 10;
// FlingObstacle: what a blast and the mecha's shockwave do to one obstacle they find.
#include <glm/vec3.hpp>

#include "core/vhbehaviour.h"
#include "platform/data/prefab.h"

namespace Varnholt {

class Bomb : public VHBehaviour {
  public:
    platform::PrefabRef Explosion;  // created where the bomb goes off

    // Whether it has gone off already (a spent bomb is hidden, not destroyed).
    bool spent() const;
    // Detonates the bomb: the explosion at its place, "Explosion", the bomb hidden. A spent bomb stays spent.
    void ExplosionFx();

    void OnCollisionEnter(const platform::Collision& collision) override;
};

class Explosion : public VHBehaviour {
  public:
    static constexpr float kRadius = 10;
    static constexpr float kBossDamage = 2.5f;

    void Start() override;
};

// Frees the obstacle of this collider, pushes it away from `from` (not at all when it stands there), spins
// it at random, switches the collider off and shrinks the object to nothing over 5 s. An object without a
// rigid body, or one already going, is left alone.
void FlingObstacle(platform::Collider* collider, const glm::vec3& from);
// The treatment of everything a blast or a shockwave finds: a wall breaks and is flung, anything else is
// flung.
void BreakAndFling(platform::Collider* collider, const glm::vec3& from);

}  // namespace Varnholt
