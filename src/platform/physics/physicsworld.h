#pragma once
// PhysicsWorld: the engine system that runs rigid bodies and colliders on Bullet, once per fixed step.
//
// The scene graph is the truth between steps. Before a step, bodies and colliders whose world transform
// changed are placed where the transform says (a kinematic body gains no velocity from that); after it,
// dynamic bodies write their pose back. Then trigger and collision callbacks run, per collider pair,
// diffed against the previous step. Obtain it with Engine::System<PhysicsWorld>() or use Physics.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/engine.h"
#include "platform/physics/collision.h"
#include "platform/physics/layers.h"

namespace platform {

class Collider;
class Rigidbody;
namespace physics_detail {
struct WorldImpl;
}

class PhysicsWorld final : public ISystem {
  public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    unsigned phases() const override { return unsigned(Phase::Physics); }
    void OnPhase(Phase phase, float dt) override;

    glm::vec3 gravity() const;
    void SetGravity(const glm::vec3& g);

    // The engine-wide layer-pair switch. Takes effect at once: contacts between the two layers end
    // (with exit callbacks at the next step), and switching back lets them start again at the next step.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // Colliders whose shapes overlap the box / sphere (touching counts), on a layer of `layerMask`,
    // in creation order. Disabled colliders are never found.
    std::vector<Collider*> OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                      const glm::quat& rotation = glm::quat(1, 0, 0, 0),
                                      uint32_t layerMask = Layers::kAll, bool includeTriggers = true);
    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                         uint32_t layerMask = Layers::kAll, bool includeTriggers = true);
    // The nearest hit along the ray within maxDistance; `direction` need not be unit length.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit = nullptr,
                 float maxDistance = 1e6f, uint32_t layerMask = Layers::kAll, bool includeTriggers = false);

    // Brings physics up to the scene graph now (queries do this themselves).
    void SyncTransforms();
    // One full step outside the frame loop: sync, simulate dt, write back, callbacks.
    void Step(float dt);

    // Counters for tests and tools.
    size_t bodyCount() const;      // rigidbodies in the world
    size_t colliderCount() const;  // enabled colliders
    size_t contactCount() const;   // collider pairs touching after the last step
    // Objects in Bullet's broadphase: static ones far from everything that moves are kept out of it.
    size_t broadphaseCount() const;

    // Internal, for the physics components.
    physics_detail::WorldImpl& impl() { return *_impl; }

  private:
    std::unique_ptr<physics_detail::WorldImpl> _impl;
};

}  // namespace platform
