#pragma once
// Colliders: the shapes of a body (box, sphere, capsule), solid or trigger, static when no rigidbody holds
// them.
#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace platform {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail {
struct WorldImpl;
struct ColliderState;
}  // namespace physics_detail

// An axis-aligned box in world space.
struct Bounds {
    glm::vec3 center{0};
    glm::vec3 extents{0};  // half the size
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    glm::vec3 size() const { return extents * 2.f; }
    bool Contains(const glm::vec3& p) const;
    bool Intersects(const Bounds& o) const;
};

enum class ColliderShape { Box, Sphere, Capsule };

// The base of every collider. Colliders on a rigidbody's object or its children form that body's shape;
// a collider without a rigidbody above it is static and follows its transform when it moves. The shape
// is scaled by the transform's world scale.
class Collider : public Component {
  public:
    ~Collider() override;

    // A trigger reports overlaps (OnTriggerEnter/Stay/Exit) and pushes nothing.
    bool isTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool value);
    // Offset of the shape in the collider's own (unscaled) axes, scaled with the transform.
    glm::vec3 center() const { return _center; }
    void SetCenter(const glm::vec3& c);

    // The nearest active rigidbody on this object or above it; null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // The world-space box around the shape as the scene graph places it now; empty while disabled.
    Bounds bounds() const;
    virtual ColliderShape shape() const = 0;

    void OnEnable() override;
    void OnDisable() override;

  protected:
    Collider() = default;
    // Size, radius, height or direction changed.
    void ShapeChanged();

  private:
    friend class PhysicsWorld;
    friend struct physics_detail::WorldImpl;
    friend struct physics_detail::ColliderState;
    PhysicsWorld* _world = nullptr;
    physics_detail::ColliderState* _state = nullptr;
    bool _isTrigger = false;
    glm::vec3 _center{0};
};

class BoxCollider final : public Collider {
  public:
    ColliderShape shape() const override { return ColliderShape::Box; }
    // Full size along each local axis, before scale.
    glm::vec3 size() const { return _size; }
    void SetSize(const glm::vec3& s);

  private:
    glm::vec3 _size{1};
};

class SphereCollider final : public Collider {
  public:
    ColliderShape shape() const override { return ColliderShape::Sphere; }
    // Scaled by the largest axis of the world scale.
    float radius() const { return _radius; }
    void SetRadius(float r);

  private:
    float _radius = 0.5f;
};

// A cylinder with half-sphere caps along one local axis; height is the full length, caps included.
class CapsuleCollider final : public Collider {
  public:
    ColliderShape shape() const override { return ColliderShape::Capsule; }
    float radius() const { return _radius; }
    void SetRadius(float r);
    float height() const { return _height; }
    void SetHeight(float h);
    // 0: x, 1: y, 2: z.
    int direction() const { return _direction; }
    void SetDirection(int axis);

  private:
    float _radius = 0.5f;
    float _height = 2.f;
    int _direction = 1;
};

}  // namespace platform
