/*
 * Ties collider components to the physics world and computes their world-space boxes. Enabling
 * registers a collider, disabling or destroying it removes it, and a non-null _state marks it as
 * registered. Setters reject bad values, skip unchanged ones, store the rest, and notify the world
 * only while registered.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include <glm/mat3x3.hpp>

#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world_internal.h"

namespace platform {

using physics_detail::ToBt;
using physics_detail::ToGlm;

bool Bounds::Contains(const glm::vec3& p) const {
    glm::vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}
// Touching boxes count: with extents of 1 each, centres exactly 2 apart on an axis still
// intersect.
bool Bounds::Intersects(const Bounds& o) const {
    glm::vec3 d = glm::abs(o.center - center);
    glm::vec3 e = extents + o.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

Collider::~Collider() {
    if (_state && _world) _world->impl().RemoveCollider(_state);
}

void Collider::OnEnable() {
    _world = &gameObject()->scene()->engine().System<PhysicsWorld>();
    if (!_state) _world->impl().AddCollider(this);
}

void Collider::OnDisable() {
    if (_state && _world) _world->impl().RemoveCollider(_state);
}

void Collider::SetIsTrigger(bool value) {
    if (_isTrigger == value) return;
    _isTrigger = value;
    if (_state) _world->impl().ColliderChanged(_state, false, true);
}

void Collider::SetCenter(const glm::vec3& c) {
    // NaN differs even from itself, so it would pass the equality test below and reach the world.
    PLOG_FAIL_COND(!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z), "physics",
                   "SetCenter: '" << name() << "' got a centre that is not finite; kept the old one");
    if (c == _center) return;
    _center = c;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (_state) _world->impl().ColliderChanged(_state, true, true);
}

Rigidbody* Collider::attachedRigidbody() const {
    // The walk starts at the collider's own object; an inactive or disabled rigidbody is passed
    // over and the search goes on upwards.
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    if (!_state) return {};
    Transform* t = transform();
    // Sizes use the absolute scale so mirroring cannot make them negative, while the centre offset
    // below keeps the sign and mirrors with the object.
    physics_detail::ShapeDims d = physics_detail::DimsFor(*this, glm::abs(t->lossyScale()));
    glm::quat r = t->rotation();
    glm::mat3 m = glm::mat3_cast(r);
    // The absolute rotation matrix turns local half sizes into world ones: turned 90 degrees about
    // z, (2, 1, 1) becomes (1, 2, 1).
    glm::mat3 a(glm::abs(m[0]), glm::abs(m[1]), glm::abs(m[2]));
    Bounds b;
    b.center = t->position() + r * (_center * t->lossyScale());
    switch (d.type) {
        case ColliderShape::Box:
            b.extents = a * d.halfExtents;
            break;
        case ColliderShape::Sphere:
            b.extents = glm::vec3(d.radius);
            break;
        case ColliderShape::Capsule:
            // Column d.axis of the rotation is the capsule's world direction. Upright with
            // halfSegment 0.5 and radius 0.5, the extents are (0.5, 1, 0.5).
            b.extents = glm::abs(m[d.axis]) * d.halfSegment + glm::vec3(d.radius);
            break;
    }
    return b;
}

namespace {
// Zero passes; negative, infinite and NaN lengths are logged and the caller keeps its old value.
bool ValidLength(float v, const char* what, const Collider& c) {
    if (std::isfinite(v) && v >= 0) return true;
    PLOG_WARN("physics",
              what << ": '" << c.name() << "' got " << v << "; a length must be finite and not negative");
    return false;
}
}  // namespace

void BoxCollider::SetSize(const glm::vec3& s) {
    // All three lengths are checked before anything is stored, so one bad axis leaves the whole
    // size as it was.
    if (!ValidLength(s.x, "SetSize", *this) || !ValidLength(s.y, "SetSize", *this) ||
        !ValidLength(s.z, "SetSize", *this))
        return;
    if (s == _size) return;
    _size = s;
    ShapeChanged();
}

void SphereCollider::SetRadius(float r) {
    if (!ValidLength(r, "SetRadius", *this) || r == _radius) return;
    _radius = r;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float r) {
    if (!ValidLength(r, "SetRadius", *this) || r == _radius) return;
    _radius = r;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    if (!ValidLength(h, "SetHeight", *this) || h == _height) return;
    _height = h;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    PLOG_FAIL_COND(axis < 0 || axis > 2, "physics",
                   "SetDirection: '" << name() << "' got axis " << axis << "; expected 0, 1 or 2");
    if (axis == _direction) return;
    _direction = axis;
    ShapeChanged();
}

}  // namespace platform
