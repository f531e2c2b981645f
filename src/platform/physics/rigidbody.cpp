/*
 * Gives game code its handle on a rigid body: settings are kept in the component, while the
 * simulated body lives in a BodyState owned by the physics world. Most setters check the value,
 * store it and, if a state exists, report it through BodyChanged. Velocities go straight to the
 * Bullet body, but forces and move targets are only noted in the state for the world to use later.
 * Without a state, settings are still stored, forces and moves are dropped, velocities read as
 * zero and the pose comes from the transform.
 */
#include "platform/physics/rigidbody.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/physics/world_internal.h"

namespace platform {

using physics_detail::BodyMode;
using physics_detail::ToBt;
using physics_detail::ToGlm;

namespace {
bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Callers put this first in their condition, so a bad value is logged even when there is no body.
// One NaN let into Bullet would spread from the velocity to the pose and from there to the
// transform.
bool CheckFinite(const glm::vec3& v, const char* what, const Rigidbody& rb) {
    if (Finite(v)) return true;
    PLOG_WARN("physics", what << ": '" << rb.name() << "' got a value that is not finite; ignored");
    return false;
}
}  // namespace

Rigidbody::~Rigidbody() {
    if (_state && _world) _world->impl().RemoveBody(_state);
}

void Rigidbody::OnEnable() {
    // Must be set before AddBody: the setters test only _state and then use _world unchecked.
    _world = &gameObject()->scene()->engine().System<PhysicsWorld>();
    if (!_state) _world->impl().AddBody(this);
}

void Rigidbody::OnDisable() {
    if (_state && _world) _world->impl().RemoveBody(_state);
}

void Rigidbody::SetMass(float m) {
    // NaN compares false with everything, so m <= 0 alone would let it through.
    PLOG_FAIL_COND(!std::isfinite(m) || m <= 0, "physics",
                   "SetMass: '" << name() << "' got " << m << "; a mass must be above 0, kept " << _mass);
    _mass = m;
    if (_state) _world->impl().BodyChanged(_state);
}

void Rigidbody::SetIsKinematic(bool value) {
    if (_isKinematic == value) return;
    _isKinematic = value;
    if (_state) _world->impl().BodyChanged(_state);
}

void Rigidbody::SetUseGravity(bool value) {
    if (_useGravity == value) return;
    _useGravity = value;
    if (_state) _world->impl().BodyChanged(_state);
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    // Bits outside FreezeAll are dropped before the comparison, so they are neither stored nor
    // taken for a change.
    c = c & RigidbodyConstraints::FreezeAll;
    if (_constraints == c) return;
    _constraints = c;
    if (_state) _world->impl().BodyChanged(_state);
}

void Rigidbody::SetDrag(float d) {
    PLOG_FAIL_COND(!std::isfinite(d) || d < 0, "physics",
                   "SetDrag: '" << name() << "' got " << d << "; drag must be finite and not negative");
    _drag = d;
    if (_state) _world->impl().BodyChanged(_state);
}

void Rigidbody::SetAngularDrag(float d) {
    PLOG_FAIL_COND(
        !std::isfinite(d) || d < 0, "physics",
        "SetAngularDrag: '" << name() << "' got " << d << "; drag must be finite and not negative");
    _angularDrag = d;
    if (_state) _world->impl().BodyChanged(_state);
}

void Rigidbody::SetMaxAngularVelocity(float w) {
    PLOG_FAIL_COND(!std::isfinite(w) || w < 0, "physics",
                   "SetMaxAngularVelocity: '" << name() << "' got " << w);
    // Stored without BodyChanged; SetAngularVelocity reads the limit on its next call, and a spin
    // already under way is not cut here.
    _maxAngularVelocity = w;
}

glm::vec3 Rigidbody::velocity() const {
    return _state ? ToGlm(_state->body->getLinearVelocity()) : glm::vec3(0);
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (!CheckFinite(v, "SetVelocity", *this) || !_state || _state->mode != BodyMode::Dynamic) return;
    // The factor removes motion along locked axes: with (1, 0, 1), a velocity of (3, 5, 2) becomes
    // (3, 0, 2).
    _state->body->setLinearVelocity(ToBt(v) * _state->body->getLinearFactor());
    // Setting a velocity does not wake a Bullet body, and a sleeping one would not move.
    _state->body->activate();
}

glm::vec3 Rigidbody::angularVelocity() const {
    return _state ? ToGlm(_state->body->getAngularVelocity()) : glm::vec3(0);
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    if (!CheckFinite(w, "SetAngularVelocity", *this) || !_state || _state->mode != BodyMode::Dynamic) return;
    btVector3 v = ToBt(w) * _state->body->getAngularFactor();
    // Clamped after the factor, so locked axes do not use up the limit. With a limit of 7, (0, 14,
    // 0) is scaled by 0.5 to (0, 7, 0). The length is above 0 here even when the limit is 0.
    if (v.length() > _maxAngularVelocity) v *= _maxAngularVelocity / v.length();
    _state->body->setAngularVelocity(v);
    _state->body->activate();
}

glm::vec3 Rigidbody::position() const {
    // This is the pose Bullet holds, so a transform changed since the last sync does not show yet.
    return _state ? ToGlm(_state->body->getWorldTransform().getOrigin()) : transform()->position();
}

glm::quat Rigidbody::rotation() const {
    return _state ? ToGlm(_state->body->getWorldTransform().getRotation()) : transform()->rotation();
}

void Rigidbody::AddForce(const glm::vec3& f, ForceMode mode) {
    if (!CheckFinite(f, "AddForce", *this) || !_state) return;
    // Nothing reaches Bullet here. Each mode has its own sum, because the units differ, and calls
    // add up: two forces of (10, 0, 0) leave (20, 0, 0).
    auto& s = *_state;
    switch (mode) {
        case ForceMode::Force:
            s.force += f;
            break;
        case ForceMode::Acceleration:
            s.acceleration += f;
            break;
        case ForceMode::Impulse:
            s.impulse += f;
            break;
        case ForceMode::VelocityChange:
            s.velocityChange += f;
            break;
    }
    s.world->QueueForces(&s);
}

void Rigidbody::AddTorque(const glm::vec3& t, ForceMode mode) {
    if (!CheckFinite(t, "AddTorque", *this) || !_state) return;
    auto& s = *_state;
    switch (mode) {
        case ForceMode::Force:
            s.torque += t;
            break;
        case ForceMode::Acceleration:
            s.angularAcceleration += t;
            break;
        case ForceMode::Impulse:
            s.angularImpulse += t;
            break;
        case ForceMode::VelocityChange:
            s.angularVelocityChange += t;
            break;
    }
    s.world->QueueForces(&s);
}

void Rigidbody::AddExplosionForce(float force, const glm::vec3& centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!std::isfinite(force) || !std::isfinite(radius) || !std::isfinite(upwardsModifier) ||
        !CheckFinite(centre, "AddExplosionForce", *this) || radius < 0) {
        PLOG_WARN("physics", "AddExplosionForce: '" << name() << "' got force " << force << ", radius "
                                                    << radius << ", upwards modifier " << upwardsModifier
                                                    << "; ignored");
        return;
    }
    if (!_state) return;
    glm::vec3 p = position();
    float dist = glm::length(p - centre);
    // Radius 0 means no limit and no falloff. The body counts as a point at its position, whatever
    // its shape.
    if (radius > 0 && dist > radius) return;
    float falloff = radius > 0 ? 1.f - dist / radius : 1.f;
    // Only the direction uses the lowered point; distance and falloff use the true centre. For a
    // body at (4, 0, 0), centre at the origin, radius 10, force 100 and modifier 3, the falloff is
    // 0.6 and the direction (4, 3, 0) / 5, which gives (48, 36, 0).
    glm::vec3 from = centre - glm::vec3(0, upwardsModifier, 0);
    glm::vec3 dir = p - from;
    float len = glm::length(dir);
    // A body at the very centre has no way out: it goes up.
    dir = len > 1e-6f ? dir / len : glm::vec3(0, 1, 0);
    AddForce(dir * (force * falloff), mode);
}

void Rigidbody::MovePosition(const glm::vec3& p) {
    if (!CheckFinite(p, "MovePosition", *this) || !_state) return;
    // Only the target is kept, so a later call before it is used replaces it. Position and
    // rotation have separate flags, so either can be asked for alone.
    _state->hasMovePosition = true;
    _state->movePosition = p;
    // A parked body is out of the world; UpdateParking wakes those that asked, however far they
    // are from anything moving.
    _state->world->AskWake(_state);
}

void Rigidbody::MoveRotation(const glm::quat& q) {
    if (!std::isfinite(q.w) || !CheckFinite(glm::vec3(q.x, q.y, q.z), "MoveRotation", *this) || !_state)
        return;
    _state->hasMoveRotation = true;
    // A rotation must have unit length: (2, 0, 0, 0) becomes (1, 0, 0, 0).
    _state->moveRotation = glm::normalize(q);
    _state->world->AskWake(_state);
}

bool Rigidbody::IsSleeping() const {
    // A body that is merely about to fall asleep has another activation state and still counts as
    // awake.
    return _state && _state->mode != BodyMode::Kinematic &&
           _state->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (_state && _state->mode == BodyMode::Dynamic) _state->body->activate(true);
}

void Rigidbody::Sleep() {
    if (!_state || _state->mode != BodyMode::Dynamic) return;
    // Bullet keeps the velocities of a sleeping body, so without this it would carry on at its old
    // speed once woken.
    _state->body->setLinearVelocity(btVector3(0, 0, 0));
    _state->body->setAngularVelocity(btVector3(0, 0, 0));
    _state->body->setActivationState(ISLAND_SLEEPING);
}

}  // namespace platform
