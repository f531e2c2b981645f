// Overlap and ray queries against the physics world, filtered by layer mask and sorted by creation order.
#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/physics/collision.h"
#include "platform/physics/world_internal.h"

namespace platform {
namespace physics_detail {

// Works in two stages: the broadphase gives candidates whose bounds touch the query's box, then an
// exact shape test decides. The box goes to Sync first because parked static objects are missing
// from the broadphase until a query reaches them; without that they would not be found.
std::vector<Collider*> WorldImpl::Overlap(const btVector3& aabbMin, const btVector3& aabbMax,
                                          uint32_t layerMask, bool includeTriggers, const QueryShape& q) {
    Box bounds{aabbMin, aabbMax};
    Sync(false, &bounds);
    struct Gather : btBroadphaseAabbCallback {
        std::vector<const btCollisionObject*> objs;
        bool process(const btBroadphaseProxy* p) override {
            objs.push_back(static_cast<const btCollisionObject*>(p->m_clientObject));
            return true;
        }
    } gather;
    broadphase.aabbTest(aabbMin, aabbMax, gather);
    std::vector<ColliderState*> found;
    // Cheap layer and trigger tests come before the exact one. A collider on layer 3 passes only
    // if the mask has bit 8 (1 << 3) set.
    auto consider = [&](ColliderState* s) {
        if (!(layerMask & (1u << s->layer))) return;
        if (s->trigger && !includeTriggers) return;
        if (Overlaps(q, s->dims, WorldPose(s))) found.push_back(s);
    };
    // A candidate is either a collider with an object of its own or a body carrying several. A
    // body's bounds span all its children, so each child is tested separately and one body can add
    // several results.
    for (const btCollisionObject* o : gather.objs) {
        ObjRec* r = RecOf(o);
        if (!r) continue;
        if (r->lone)
            consider(r->lone);
        else if (r->body)
            for (ColliderState* c : r->body->children) consider(c);
    }
    // The broadphase reports objects in an order that depends on its tree, so sorting by id keeps
    // results repeatable.
    std::sort(found.begin(), found.end(),
              [](const ColliderState* x, const ColliderState* y) { return x->id < y->id; });
    std::vector<Collider*> out;
    out.reserve(found.size());
    for (ColliderState* s : found) out.push_back(s->collider);
    return out;
}

}  // namespace physics_detail

using namespace physics_detail;

std::vector<Collider*> PhysicsWorld::OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                                const glm::quat& rotation, uint32_t layerMask,
                                                bool includeTriggers) {
    PLOG_FAIL_COND_V(!Finite(center) || !Finite(halfExtents), {}, "physics",
                     "OverlapBox: centre and half extents must be finite");
    QueryShape q;
    q.dims.type = ColliderShape::Box;
    // A negative half extent counts as its magnitude: (-1, 2, 3) becomes (1, 2, 3).
    q.dims.halfExtents = glm::abs(halfExtents);
    q.position = center;
    q.rotation = glm::normalize(rotation);
    glm::mat3 m = glm::mat3_cast(q.rotation);
    // World-aligned half size of the rotated box: each rotated axis adds its absolute components
    // times its half extent. Half extents (2, 1, 1) turned 90 degrees about z give (1, 2, 1).
    glm::vec3 e = glm::abs(m[0]) * q.dims.halfExtents.x + glm::abs(m[1]) * q.dims.halfExtents.y +
                  glm::abs(m[2]) * q.dims.halfExtents.z;
    return _impl->Overlap(ToBt(center - e), ToBt(center + e), layerMask, includeTriggers, q);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                                                   bool includeTriggers) {
    // Bad input yields an empty list; a radius of 0 is accepted and tests a single point.
    PLOG_FAIL_COND_V(!Finite(center) || !std::isfinite(radius) || radius < 0, {}, "physics",
                     "OverlapSphere: radius " << radius << " must be finite and not negative");
    QueryShape q;
    q.dims.type = ColliderShape::Sphere;
    q.dims.radius = radius;
    q.position = center;
    glm::vec3 e(radius);
    return _impl->Overlap(ToBt(center - e), ToBt(center + e), layerMask, includeTriggers, q);
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit,
                           float maxDistance, uint32_t layerMask, bool includeTriggers) {
    float len = glm::length(direction);
    // The negated comparisons also reject NaN, which a plain len <= 0 would let through.
    PLOG_FAIL_COND_V(!Finite(origin) || !(len > 0) || !std::isfinite(len) || !(maxDistance >= 0), false,
                     "physics",
                     "Raycast: needs a finite origin, a non-zero direction and a distance of at least 0");
    glm::vec3 dir = direction / len;
    // An infinite maxDistance is accepted and cut to 1e6, which keeps the end point finite.
    float reach = std::min(maxDistance, 1e6f);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
    // Taking the minimum and maximum of both ends keeps the box valid for rays pointing in
    // negative directions.
    Box bounds{from, from};
    bounds.min.setMin(to);
    bounds.max.setMax(to);
    _impl->Sync(false, &bounds);
    struct Nearest : btCollisionWorld::ClosestRayResultCallback {
        Nearest(const btVector3& f, const btVector3& t) : ClosestRayResultCallback(f, t) {}
        uint32_t mask = 0;
        bool triggers = false;
        ColliderState* best = nullptr;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderState* s = WorldImpl::ColliderAt(RecOf(r.m_collisionObject), index);
            // Returning the current fraction unchanged ignores this hit without shortening the
            // ray, so a filtered collider does not hide one behind it.
            if (!s || !(mask & (1u << s->layer)) || (s->trigger && !triggers)) return m_closestHitFraction;
            // Bullet offers only hits no farther than the closest so far, so the last one accepted
            // is the nearest.
            best = s;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    } cb(from, to);
    cb.mask = layerMask;
    cb.triggers = includeTriggers;
    _impl->world.rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.best) return false;
    // On a miss the caller's hit is left untouched; passing null asks only whether something was
    // hit.
    if (hit) {
        Collider* c = cb.best->collider;
        hit->collider = c;
        hit->rigidbody = cb.best->attached;
        hit->transform = cb.best->attached ? cb.best->attached->transform() : c->transform();
        hit->point = ToGlm(cb.m_hitPointWorld);
        hit->normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
        // The fraction runs from 0 to 1 along the shortened ray: direction (0, 0, 5) with
        // maxDistance 10 and a fraction of 0.25 gives 2.5, whatever the direction's length.
        hit->distance = cb.m_closestHitFraction * reach;
    }
    return true;
}

}  // namespace platform
