// Parking: static objects (frozen bodies and static colliders of their own) far from everything that moves
// are kept out of Bullet's broadphase, so a long level costs what is near the mecha, not its length. A
// level's obstacles move with the map every step; in the broadphase each move is a tree update, out of it
// only a bounds check. Only moving objects can touch a static one, so nothing is missed: a static object
// joins the broadphase before the step in which a moving one comes within kWakeMargin of it (its sweep
// over the step included), and leaves once every moving one is further than kParkMargin. Queries bring in
// the statics inside their own bounds first.
#include <algorithm>
#include <limits>

#include "platform/core/transform.h"
#include "platform/physics/world_internal.h"

namespace platform::physics_detail {
namespace {

constexpr float kWakeMargin = 2.f;  // metres around a moving object's bounds
constexpr float kParkMargin = 6.f;  // further than this, a static object leaves the broadphase

// A collider's farthest point from its shape's centre, at the world scale it has now.
float Radius(const ColliderState* c) {
    const ShapeDims& d = c->dims;
    float r = d.type == ColliderShape::Box ? glm::length(d.halfExtents) : d.radius + d.halfSegment;
    glm::vec3 now = glm::abs(c->transform->lossyScale());
    float grow = 1;
    for (int i = 0; i < 3; ++i)
        if (c->scale[i] > 0) grow = std::max(grow, now[i] / c->scale[i]);
    return r * grow;
}

void Grow(btVector3& min, btVector3& max, const btVector3& c, float r) {
    min.setMin(c - btVector3(r, r, r));
    max.setMax(c + btVector3(r, r, r));
}

bool Near(const Box& b, const btVector3& min, const btVector3& max, float margin) {
    return min.x() <= b.max.x() + margin && max.x() >= b.min.x() - margin && min.y() <= b.max.y() + margin &&
           max.y() >= b.min.y() - margin && min.z() <= b.max.z() + margin && max.z() >= b.min.z() - margin;
}

Box AabbOf(const btCollisionObject* o) {
    Box b;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), b.min, b.max);
    btVector3 mn, mx;
    o->getCollisionShape()->getAabb(o->getInterpolationWorldTransform(), mn, mx);
    b.min.setMin(mn);
    b.max.setMax(mx);
    return b;
}

}  // namespace

bool WorldImpl::StaticLone(const ColliderState* s) {
    BodyState* follow = s->attached ? s->attached->_state : nullptr;
    return !(follow && follow->mode != BodyMode::Frozen);
}

void WorldImpl::RebuildStatics() {
    staticsDirty = false;
    statics.clear();
    movingLones.clear();
    auto simple = [](const ColliderState* c, const Transform* t) {
        return c->transform == t && c->collider->center() == glm::vec3(0) ? t : nullptr;
    };
    for (auto& b : bodies)
        if (b->mode == BodyMode::Frozen) {
            Parkable p{b.get(), nullptr};
            if (b->children.size() == 1) p.simple = simple(b->children[0], b->transform);
            statics.push_back(p);
        }
    for (auto& s : colliders) {
        if (!s->obj) continue;
        if (StaticLone(s.get())) {
            Parkable p{nullptr, s.get()};
            p.simple = simple(s.get(), s->transform);
            statics.push_back(p);
        } else {
            movingLones.push_back(s.get());
        }
    }
}

void WorldImpl::Bounds(Parkable& p) const {
    if (p.simple) {
        glm::vec3 scale = p.simple->lossyScale();
        if (scale != p.simpleScale) {
            p.simpleScale = scale;
            p.simpleRadius = Radius(p.lone ? p.lone : p.body->children[0]);
        }
        btVector3 c = ToBt(p.simple->position()), r(p.simpleRadius, p.simpleRadius, p.simpleRadius);
        p.min = c - r;
        p.max = c + r;
        return;
    }
    const float inf = std::numeric_limits<float>::max();
    p.min = btVector3(inf, inf, inf);
    p.max = -p.min;
    if (p.lone) {
        Grow(p.min, p.max, ShapePoseInWorld(p.lone->collider).getOrigin(), Radius(p.lone));
        return;
    }
    // A body with no collider touches nothing: its bounds stay empty.
    for (ColliderState* c : p.body->children)
        Grow(p.min, p.max, ShapePoseInWorld(c->collider).getOrigin(), Radius(c));
}

void WorldImpl::Wake(Parkable& p, bool forStep) {
    if (BodyState* b = p.body) {
        b->parked = false;
        SyncBody(b, forStep);  // its pose before it enters, so the broadphase places it once
        AddToWorld(b);
    } else {
        ColliderState* s = p.lone;
        s->parked = false;
        SyncLone(s);
        AddLone(s);
    }
}

void WorldImpl::Park(Parkable& p) {
    if (BodyState* b = p.body) {
        if (b->inWorld) world.removeRigidBody(b->body.get());
        b->inWorld = false;
        b->parked = true;
    } else {
        RemoveLone(p.lone);
        p.lone->parked = true;
    }
}

void WorldImpl::UpdateParking(bool forStep, const Box* query) {
    if (staticsDirty) RebuildStatics();
    if (!query) {
        // Around every moving object, with what it may cover in one step.
        reach.clear();
        auto add = [&](const btCollisionObject* o, float speed) {
            Box b = AabbOf(o);
            float sweep = speed * dampingDt + kWakeMargin;
            b.min -= btVector3(sweep, sweep, sweep);
            b.max += btVector3(sweep, sweep, sweep);
            // Boxes that overlap are merged: the mecha, its pilot and its triggers are one.
            for (Box& r : reach)
                if (Near(r, b.min, b.max, 0)) {
                    r.min.setMin(b.min);
                    r.max.setMax(b.max);
                    return;
                }
            reach.push_back(b);
        };
        for (auto& b : bodies)
            if (b->inWorld && b->mode != BodyMode::Frozen && !b->children.empty())
                add(b->body.get(), b->body->getLinearVelocity().length());
        for (ColliderState* s : movingLones)
            if (s->obj && s->obj->getBroadphaseHandle()) add(s->obj.get(), 0);
    }
    const float hysteresis = kParkMargin - kWakeMargin;
    for (Parkable& p : statics) {
        uint64_t key = 0;
        if (p.simple) {
            key = p.simple->worldVersion();
        } else if (p.lone) {
            key = p.lone->transform->worldVersion();
        } else {
            key = p.body->transform->worldVersion();
            for (ColliderState* c : p.body->children) key += c->transform->worldVersion();
        }
        if (key != p.key) {
            Bounds(p);
            p.key = key;
        }
        bool parked = p.body ? p.body->parked : p.lone->parked;
        if (parked) {
            bool wake = query && Near(*query, p.min, p.max, 0);
            for (size_t i = 0; i < reach.size() && !wake; ++i) wake = Near(reach[i], p.min, p.max, 0);
            if (wake) Wake(p, forStep);
        } else if (!query) {
            bool near = false;
            for (size_t i = 0; i < reach.size() && !near; ++i)
                near = Near(reach[i], p.min, p.max, hysteresis);
            if (!near) Park(p);
        }
    }
}

}  // namespace platform::physics_detail
