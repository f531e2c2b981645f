/*
 * Forwards static calls to the PhysicsWorld that world() returns, so callers need no world pointer
 * and this class keeps no state of its own. Arguments and results pass through unchanged; the only
 * thing added here is the default arguments. Range checks and side effects belong to PhysicsWorld.
 */
#pragma once
// Physics: the current engine's physics world through static calls, and every physics header in one.
#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/layers.h"
#include "platform/physics/physicsworld.h"
#include "platform/physics/rigidbody.h"

namespace platform {

class Physics {
  public:
    static PhysicsWorld& world();  // the current engine's

    static glm::vec3 gravity() { return world().gravity(); }
    static void SetGravity(const glm::vec3& g) { world().SetGravity(g); }
    static void IgnoreLayerCollision(int a, int b, bool ignore = true) {
        world().IgnoreLayerCollision(a, b, ignore);
    }
    static bool GetIgnoreLayerCollision(int a, int b) { return world().GetIgnoreLayerCollision(a, b); }
    // The default rotation is the identity, since glm takes w first, and gives an axis-aligned
    // box. Half extents of 1 make a box 2 units wide.
    static std::vector<Collider*> OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                             const glm::quat& rotation = glm::quat(1, 0, 0, 0),
                                             uint32_t layerMask = Layers::kAll, bool includeTriggers = true) {
        return world().OverlapBox(center, halfExtents, rotation, layerMask, includeTriggers);
    }
    static std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                                uint32_t layerMask = Layers::kAll,
                                                bool includeTriggers = true) {
        return world().OverlapSphere(center, radius, layerMask, includeTriggers);
    }
    // Triggers are left out by default here, while the two overlap queries include them. hit
    // defaults to null for callers that need only the yes or no.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit = nullptr,
                        float maxDistance = 1e6f, uint32_t layerMask = Layers::kAll,
                        bool includeTriggers = false) {
        return world().Raycast(origin, direction, hit, maxDistance, layerMask, includeTriggers);
    }
    static void SyncTransforms() { world().SyncTransforms(); }
};

}  // namespace platform
