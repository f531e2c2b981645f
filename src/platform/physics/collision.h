#pragma once
// What a collision callback receives, and what a ray hit reports.
#include <vector>

#include <glm/vec3.hpp>

namespace platform {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
    glm::vec3 point{0};
    glm::vec3 normal{0};   // points away from the other collider, towards the receiver
    float separation = 0;  // negative while the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// Seen from the receiver: everything names the other side. Valid during the callback only.
struct Collision {
    Collider* collider = nullptr;        // the other collider
    Rigidbody* rigidbody = nullptr;      // its rigidbody, null when it is static
    GameObject* gameObject = nullptr;    // the other collider's object
    Transform* transform = nullptr;      // the other rigidbody's transform, else the other collider's
    Collider* thisCollider = nullptr;    // the receiver's collider in this pair
    std::vector<ContactPoint> contacts;  // empty on exit
    glm::vec3 relativeVelocity{0};       // the other body's velocity minus the receiver's
    glm::vec3 impulse{0};  // total impulse the step applied at the contacts, towards the receiver
};

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float distance = 0;
};

}  // namespace platform
