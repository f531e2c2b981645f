#pragma once
// Breakable walls and the gun that shoots them:
// BreakableWall: swaps its intact model for pre-broken pieces and blows them apart, once;
// ArmGun: fires a bullet from its muzzle along world +z; Bullet: goes away at its first collision.
#include "core/vhbehaviour.h"
#include "platform/data/prefab.h"

namespace Varnholt {

class BreakableWall : public VHBehaviour {
  public:
    platform::Ref<platform::GameObject> model;      // the intact wall, shown until it breaks
    platform::Ref<platform::GameObject> fractures;  // hidden until then; its children are the pieces

    bool destroyed() const { return _destroyed; }

    // Breaks the wall: haptic, shake, "WallBreak", pieces blown apart and shrunk away. Acts once.
    void Destruction();

    // A "Destroyer" collider inside the trigger volume breaks the wall, from the step it arrives in on.
    void OnTriggerEnter(platform::Collider* other) override;
    void OnTriggerStay(platform::Collider* other) override;

  private:
    bool _destroyed = false;
};

class Bullet : public VHBehaviour {
  public:
    void OnCollisionEnter(const platform::Collision& collision) override;
};

class ArmGun : public VHBehaviour {
  public:
    platform::PrefabRef fireBall;                 // the bullet; it carries a rigid body
    platform::Ref<platform::Transform> shootPos;  // the muzzle

    // Fires one bullet (bound by name, so the gun's firing clip calls it on each shot).
    void Shoot();

    void Awake() override;
};

}  // namespace Varnholt
