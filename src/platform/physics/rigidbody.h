#pragma once
// Rigidbody: puts its object and the colliders below it under physics (dynamic or kinematic).
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace platform {

class PhysicsWorld;
namespace physics_detail {
struct WorldImpl;
struct BodyState;
}  // namespace physics_detail

// Axes the solver may not move or turn, in world axes. A body with every axis frozen stays put.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) | uint32_t(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) & uint32_t(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return RigidbodyConstraints(~uint32_t(a) & uint32_t(RigidbodyConstraints::FreezeAll));
}
constexpr bool HasAll(RigidbodyConstraints set, RigidbodyConstraints bits) {
    return (set & bits) == bits;
}

enum class ForceMode {
    Force,           // mass × distance / time², spread over the next step
    Acceleration,    // distance / time², spread over the next step, mass ignored
    Impulse,         // mass × distance / time, all at once
    VelocityChange,  // distance / time, all at once, mass ignored
};

class Rigidbody final : public Component {
  public:
    Rigidbody() = default;
    ~Rigidbody() override;

    float mass() const { return _mass; }
    void SetMass(float m);
    // Moved by code (MovePosition, its transform) and never by forces; pushes dynamic bodies it meets.
    bool isKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool value);
    bool useGravity() const { return _useGravity; }
    void SetUseGravity(bool value);
    RigidbodyConstraints constraints() const { return _constraints; }
    void SetConstraints(RigidbodyConstraints c);
    // Linear damping per second: each step scales the velocity by 1 / (1 + drag × dt).
    float drag() const { return _drag; }
    void SetDrag(float d);
    float angularDrag() const { return _angularDrag; }
    void SetAngularDrag(float d);
    // Radians per second.
    float maxAngularVelocity() const { return _maxAngularVelocity; }
    void SetMaxAngularVelocity(float w);

    // World space; angular velocity in radians per second.
    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;
    void SetAngularVelocity(const glm::vec3& w);
    // The body's pose as physics holds it (equal to the transform after each step).
    glm::vec3 position() const;
    glm::quat rotation() const;

    // Forces and torques wait for the next physics step (Force and Acceleration act over that step).
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // A push away from `position`, fading linearly to nothing at `radius` (no fading when radius is 0);
    // the direction starts `upwardsModifier` below the centre, which lifts what it throws.
    void AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);
    // Moves the body at the next step: a kinematic body travels there (with the velocity that takes),
    // a dynamic one is placed there.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;
    friend struct physics_detail::WorldImpl;
    friend struct physics_detail::BodyState;
    PhysicsWorld* _world = nullptr;
    physics_detail::BodyState* _state = nullptr;
    float _mass = 1.f;
    bool _isKinematic = false;
    bool _useGravity = true;
    RigidbodyConstraints _constraints = RigidbodyConstraints::None;
    float _drag = 0.f;
    float _angularDrag = 0.05f;
    float _maxAngularVelocity = 7.f;
};

}  // namespace platform
