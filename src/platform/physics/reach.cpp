// Parking: static objects (frozen bodies and static colliders of their own) far from everything that moves
// are kept out of Bullet's broadphase, so a long level costs what is near the mecha, not its length. A
// level's obstacles move with the map every step; in the broadphase each move is a tree update. Out of it,
// they cost nothing at all per step: each one's bounds are kept in the frame of its transform's parent (a
// map, or a group under it), which the map's move does not change, and each frame's statics are sorted
// along its z. Every step the boxes around the moving objects are taken into each frame and only the
// statics in that window are looked at. A static's own change (its transform moved within the frame, its
// parent changed) reaches us through the transform's watcher and refreshes its bounds.
//
// Only moving objects can touch a static one, so nothing is missed: a static object joins the broadphase
// before the step in which a moving one comes within kWakeMargin of it (its sweep over the step included),
// and leaves once every moving one is further than kParkMargin. Queries bring in the statics inside their
// own bounds first.
#include <algorithm>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "platform/core/transform.h"
#include "platform/physics/world_internal.h"

namespace platform::physics_detail {
namespace {

constexpr float kWakeMargin = 2.f;  // metres around a moving object's bounds
constexpr float kParkMargin = 6.f;  // further than this, a static object leaves the broadphase

// How much a collider's shape has grown since it was built for the world scale it had then (a parked
// one's shape is built again only when it enters).
float Growth(const ColliderState* c) {
    glm::vec3 now = glm::abs(c->transform->lossyScale());
    float grow = 1;
    for (int i = 0; i < 3; ++i)
        if (c->scale[i] > 0) grow = std::max(grow, now[i] / c->scale[i]);
    return grow;
}

// The box, in the space `toFrame` maps the world into, that holds a collider's shape where its transform
// puts it now: exact for a box, whatever its turn, so a row of blocks beside the track stays parked.
Box ShapeBox(const ColliderState* c, const glm::mat4& toFrame) {
    btTransform pose = ShapePoseInWorld(c->collider);
    glm::mat3 m = glm::mat3(toFrame) * glm::mat3_cast(ToGlm(pose.getRotation()));
    glm::vec3 centre = glm::vec3(toFrame * glm::vec4(ToGlm(pose.getOrigin()), 1));
    const ShapeDims& d = c->dims;
    float grow = Growth(c);
    glm::vec3 e(0);
    if (d.type == ColliderShape::Box) {
        for (int col = 0; col < 3; ++col) e += glm::abs(m[col]) * (d.halfExtents[col] * grow);
    } else {
        // A ball's extent along an axis is its radius times the length of that row of the map.
        glm::mat3 t = glm::transpose(m);
        for (int k = 0; k < 3; ++k) e[k] = d.radius * grow * glm::length(t[k]);
        if (d.type == ColliderShape::Capsule) e += glm::abs(m[d.axis]) * (d.halfSegment * grow);
    }
    return {ToBt(centre - e), ToBt(centre + e)};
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

// The box that holds `b` after the affine map `m` (centre moved, extents through |m|).
Box Through(const glm::mat4& m, const Box& b) {
    glm::vec3 c = 0.5f * (ToGlm(b.min) + ToGlm(b.max)), e = 0.5f * (ToGlm(b.max) - ToGlm(b.min));
    glm::vec3 mc = glm::vec3(m * glm::vec4(c, 1));
    glm::vec3 me(0);
    for (int col = 0; col < 3; ++col) me += glm::abs(glm::vec3(m[col])) * e[col];
    return {ToBt(mc - me), ToBt(mc + me)};
}

Box Grown(Box b, float by) {
    b.min -= btVector3(by, by, by);
    b.max += btVector3(by, by, by);
    return b;
}

}  // namespace

bool WorldImpl::StaticLone(const ColliderState* s) {
    BodyState* follow = s->attached ? s->attached->_state : nullptr;
    return !(follow && follow->mode != BodyMode::Frozen);
}

// ---- what a step looks at --------------------------------------------------------------------------------

void WorldImpl::SetLive(ColliderState* s, bool on) {
    if (on == (s->live >= 0)) return;
    if (on) {
        s->live = int(live.size());
        live.push_back(s);
        return;
    }
    ColliderState* last = live.back();
    live[size_t(s->live)] = last;
    last->live = s->live;
    live.pop_back();
    s->live = -1;
}

void WorldImpl::SetLive(BodyState* b, bool on) {
    if (on == (b->live >= 0)) return;
    if (on) {
        b->live = int(liveBodies.size());
        liveBodies.push_back(b);
    } else {
        BodyState* last = liveBodies.back();
        liveBodies[size_t(b->live)] = last;
        last->live = b->live;
        liveBodies.pop_back();
        b->live = -1;
    }
    for (ColliderState* c : b->children) SetLive(c, on);
}

void WorldImpl::RebuildLive() {
    for (ColliderState* s : live) s->live = -1;
    for (BodyState* b : liveBodies) b->live = -1;
    live.clear();
    liveBodies.clear();
    for (auto& b : bodies)
        if (!b->parked) {
            b->live = int(liveBodies.size());
            liveBodies.push_back(b.get());
        }
    for (auto& s : colliders) {
        bool dormant = (s->obj && s->parked) || (s->body && s->body->parked);
        if (!dormant) {
            s->live = int(live.size());
            live.push_back(s.get());
        }
    }
}

// ---- the index of statics -------------------------------------------------------------------------------

void WorldImpl::Touch(BodyState* b) {
    if (b->touched) return;
    b->touched = true;
    touchedBodies.push_back(b);
}

void WorldImpl::Touch(ColliderState* s) {
    if (s->touched) return;
    s->touched = true;
    touchedColliders.push_back(s);
}

// Into its group's window along z: in order when the group is sorted, else at the end until it is.
void WorldImpl::Place(StaticGroup& g, int i) {
    const Parkable& p = statics[size_t(i)];
    if (p.max.z() >= p.min.z()) g.longest = std::max(g.longest, p.max.z() - p.min.z());
    if (!g.sorted || bulk) {
        // Many at once (a level being built): sorted once, at the first window that needs it.
        g.Compact();
        g.byZ.push_back({p.min.z(), i});
        g.sorted = false;
        return;
    }
    auto at = std::lower_bound(g.byZ.begin(), g.byZ.end(), p.min.z(),
                               [](const StaticGroup::Entry& e, float z) { return e.z < z; });
    g.byZ.insert(at, {p.min.z(), i});
}

void StaticGroup::Compact() {
    if (holes == 0) return;
    std::erase_if(byZ, [](const Entry& e) { return e.i < 0; });
    holes = 0;
}

void WorldImpl::Unplace(StaticGroup& g, int i, float z) {
    auto it = g.byZ.end();
    if (g.sorted) {
        it = std::lower_bound(g.byZ.begin(), g.byZ.end(), z,
                              [](const StaticGroup::Entry& e, float key) { return e.z < key; });
        while (it != g.byZ.end() && it->z == z && it->i != i) ++it;
        if (it != g.byZ.end() && it->i != i) it = g.byZ.end();
    }
    if (it == g.byZ.end())  // unsorted (a bulk placement waiting for its sort): order does not matter yet
        it = std::find_if(g.byZ.begin(), g.byZ.end(), [&](const StaticGroup::Entry& e) { return e.i == i; });
    if (it == g.byZ.end()) return;
    if (!g.sorted) {
        g.byZ.erase(it);
        return;
    }
    it->i = -1;
    if (++g.holes * 2 > g.byZ.size()) g.Compact();
}

int WorldImpl::Track(BodyState* b, ColliderState* s) {
    int i = int(statics.size());
    if (!freeStatics.empty()) {
        i = freeStatics.back();
        freeStatics.pop_back();
    } else {
        statics.emplace_back();
    }
    Parkable& p = statics[size_t(i)];
    p = Parkable{b, s, b ? b->transform : s->transform};
    (b ? b->parkable : s->parkable) = i;
    p.frame = p.anchor->parent();
    auto [it, fresh] = groupOf.try_emplace(p.frame, int(groups.size()));
    if (fresh) {
        groups.emplace_back().frame = p.frame;
        groups.back().sorted = true;  // empty
    }
    p.group = it->second;
    Bounds(p);
    Place(groups[size_t(p.group)], i);
    // Whatever places its shapes within the frame: its own transform, and for a body each collider's
    // transform and those between it and the body.
    auto watch = [&](Transform* t) {
        t->SetWatcher(this);
        std::vector<int>& list = watched[t];
        if (std::find(list.begin(), list.end(), i) == list.end()) list.push_back(i);
    };
    watch(p.anchor);
    if (b)
        for (ColliderState* c : b->children) {
            if (c->transform != p.anchor) watch(c->transform);
            for (Transform* t : c->chain)
                if (t != p.anchor) watch(t);
        }
    if (!(b ? b->parked : s->parked)) {
        p.awake = int(awakeStatics.size());
        awakeStatics.push_back(i);
    }
    return i;
}

// Its place is freed; a watcher call that still names it later finds an empty place, or a new static
// there whose bounds are taken again for nothing.
void WorldImpl::Untrack(int i) {
    Parkable& p = statics[size_t(i)];
    if (p.awake >= 0) {
        int last = awakeStatics.back();
        awakeStatics[size_t(p.awake)] = last;
        statics[size_t(last)].awake = p.awake;
        awakeStatics.pop_back();
    }
    Unplace(groups[size_t(p.group)], i, p.min.z());
    if (p.body) p.body->parkable = -1;
    if (p.lone) p.lone->parkable = -1;
    // Its own transform stops calling us once nothing else of ours is placed by it (a flung obstacle's
    // pose is written every step).
    if (auto it = watched.find(p.anchor); it != watched.end()) {
        std::erase(it->second, i);
        if (it->second.empty()) {
            watched.erase(it);
            if (p.anchor->watcher() == this) p.anchor->SetWatcher(nullptr);
        }
    }
    p = Parkable{};
    freeStatics.push_back(i);
}

void WorldImpl::RebuildStatics() {
    staticsDirty = false;
    statics.clear();
    groups.clear();
    groupOf.clear();
    watched.clear();
    staleStatics.clear();
    awakeStatics.clear();
    freeStatics.clear();
    movingLones.clear();
    for (BodyState* b : touchedBodies) b->touched = false;
    for (ColliderState* s : touchedColliders) s->touched = false;
    touchedBodies.clear();
    touchedColliders.clear();
    bulk = true;
    for (auto& b : bodies) {
        b->parkable = -1;
        if (b->mode == BodyMode::Frozen) Track(b.get(), nullptr);
    }
    for (auto& s : colliders) {
        s->parkable = -1;
        if (!s->obj) continue;
        if (StaticLone(s.get()))
            Track(nullptr, s.get());
        else
            movingLones.push_back(s.get());
    }
    bulk = false;
    RebuildLive();
}

// What was added, released, attached or re-parented since the last sync takes its place in the index; the
// rest of the index stays as it is.
void WorldImpl::ApplyTouched() {
    bulk = touchedBodies.size() + touchedColliders.size() > 32;
    for (BodyState* b : touchedBodies) {
        b->touched = false;
        if (b->parkable >= 0) Untrack(b->parkable);
        if (b->mode == BodyMode::Frozen) Track(b, nullptr);
        SetLive(b, !b->parked);
    }
    touchedBodies.clear();
    for (ColliderState* s : touchedColliders) {
        s->touched = false;
        if (s->parkable >= 0) Untrack(s->parkable);
        std::erase(movingLones, s);
        if (s->obj) {
            if (StaticLone(s))
                Track(nullptr, s);
            else
                movingLones.push_back(s);
        }
        SetLive(s, !((s->obj && s->parked) || (s->body && s->body->parked)));
    }
    touchedColliders.clear();
    bulk = false;
}

void WorldImpl::OnLocalChange(Transform& t) {
    auto it = watched.find(&t);
    if (it == watched.end()) return;
    for (int i : it->second) {
        Parkable& p = statics[size_t(i)];
        if (p.stale) continue;
        p.stale = true;
        staleStatics.push_back(i);
    }
}

// Statics whose own transforms changed: a new parent means a new frame (and maybe a new attachment, which
// the collider loop would have seen for a live collider); otherwise their bounds in the frame are taken
// again.
void WorldImpl::ProcessStale() {
    if (staticsDirty) {
        staleStatics.clear();
        return;
    }
    for (size_t k = 0; k < staleStatics.size(); ++k) {
        int i = staleStatics[k];
        Parkable& p = statics[size_t(i)];
        p.stale = false;
        if (!p.body && !p.lone) continue;  // a free place
        auto check = [&](ColliderState* c) {
            if (c->live < 0 && !c->placementDirty && !ChainMatches(c)) {
                c->placementDirty = true;
                structureDirty = true;
            }
        };
        if (p.lone) check(p.lone);
        if (p.body)
            for (ColliderState* c : p.body->children) check(c);
        if (p.anchor->parent() != p.frame) {
            // Another frame: it leaves its group and joins the new one when the index is next brought up.
            if (p.body)
                Touch(p.body);
            else
                Touch(p.lone);
            continue;
        }
        float z = p.min.z();
        Bounds(p);
        StaticGroup& g = groups[size_t(p.group)];
        if (p.min.z() != z && g.sorted) {
            // Moved or turned along the window: out of its place and into the new one.
            Unplace(g, i, z);
            Place(g, i);
        } else if (p.max.z() >= p.min.z()) {
            g.longest = std::max(g.longest, p.max.z() - p.min.z());
        }
    }
    staleStatics.clear();
}

// The bounds of its shapes, taken into its frame.
void WorldImpl::Bounds(Parkable& p) {
    const float inf = std::numeric_limits<float>::max();
    Box b{btVector3(inf, inf, inf), btVector3(-inf, -inf, -inf)};
    glm::mat4 toFrame = p.frame ? p.frame->worldToLocalMatrix() : glm::mat4(1);
    auto add = [&](const ColliderState* c) {
        Box s = ShapeBox(c, toFrame);
        b.min.setMin(s.min);
        b.max.setMax(s.max);
    };
    // A body with no collider touches nothing: its bounds stay empty.
    if (p.lone)
        add(p.lone);
    else
        for (ColliderState* c : p.body->children) add(c);
    p.min = b.min;
    p.max = b.max;
}

// ---- entering and leaving the broadphase ----------------------------------------------------------------

void WorldImpl::Wake(Parkable& p, bool forStep) {
    if (BodyState* b = p.body) {
        b->parked = false;
        SetLive(b, true);
        // Its colliders may have moved within it while it was parked (nothing looked at them then).
        for (ColliderState* c : b->children) c->poseDirty = true;
        SyncBody(b, forStep);  // its pose before it enters, so the broadphase places it once
        AddToWorld(b);
    } else {
        ColliderState* s = p.lone;
        s->parked = false;
        SetLive(s, true);
        SyncLone(s, forStep);
        AddLone(s);
    }
    // A layer changed while parked is seen now, before any pair is made.
    auto layer = [&](ColliderState* c) {
        int now = c->gameObject->layer();
        if (now != c->layer) {
            c->layer = now;
            LayerChanged(c);
        }
    };
    if (p.lone) layer(p.lone);
    if (p.body)
        for (ColliderState* c : p.body->children) layer(c);
    p.awake = int(awakeStatics.size());
    awakeStatics.push_back(int(&p - statics.data()));
}

void WorldImpl::Park(Parkable& p) {
    if (BodyState* b = p.body) {
        if (b->inWorld) world.removeRigidBody(b->body.get());
        b->inWorld = false;
        b->parked = true;
        SetLive(b, false);
    } else {
        RemoveLone(p.lone);
        p.lone->parked = true;
        SetLive(p.lone, false);
    }
    int last = awakeStatics.back();
    awakeStatics[size_t(p.awake)] = last;
    statics[size_t(last)].awake = p.awake;
    awakeStatics.pop_back();
    p.awake = -1;
}

void WorldImpl::WakeNear(StaticGroup& g, const Box& local, bool forStep) {
    if (!g.sorted) {
        // Bounds taken again while it waited moved their statics without moving their entries.
        g.Compact();
        g.longest = 0;
        for (StaticGroup::Entry& e : g.byZ) {
            const Parkable& p = statics[size_t(e.i)];
            e.z = p.min.z();
            if (p.max.z() >= p.min.z()) g.longest = std::max(g.longest, p.max.z() - p.min.z());
        }
        std::sort(g.byZ.begin(), g.byZ.end(),
                  [](const StaticGroup::Entry& a, const StaticGroup::Entry& b) { return a.z < b.z; });
        g.sorted = true;
    }
    float lo = local.min.z() - g.longest;
    auto it = std::lower_bound(g.byZ.begin(), g.byZ.end(), lo,
                               [](const StaticGroup::Entry& e, float z) { return e.z < z; });
    for (; it != g.byZ.end() && it->z <= local.max.z(); ++it) {
        if (it->i < 0) continue;
        Parkable& p = statics[size_t(it->i)];
        if (p.awake < 0 && Near(local, p.min, p.max, 0)) Wake(p, forStep);
    }
}

void WorldImpl::UpdateParking(bool forStep, const Box* query) {
    if (staticsDirty)
        RebuildStatics();
    else
        ApplyTouched();
    for (BodyState* b : wakeAsked) {
        b->wakeAsked = false;
        if (b->parked && b->parkable >= 0) Wake(statics[size_t(b->parkable)], forStep);
    }
    wakeAsked.clear();
    if (!query) {
        // Around every moving object, with what it may cover in one step.
        reach.clear();
        auto add = [&](const btCollisionObject* o, float speed) {
            Box b = Grown(AabbOf(o), speed * dampingDt + kWakeMargin);
            // Boxes that overlap are merged: the mecha, its pilot and its triggers are one.
            for (Box& r : reach)
                if (Near(r, b.min, b.max, 0)) {
                    r.min.setMin(b.min);
                    r.max.setMax(b.max);
                    return;
                }
            reach.push_back(b);
        };
        for (BodyState* b : liveBodies)
            if (b->inWorld && b->mode != BodyMode::Frozen && !b->children.empty())
                add(b->body.get(), b->body->getLinearVelocity().length());
        for (ColliderState* s : movingLones)
            if (s->obj && s->obj->getBroadphaseHandle()) add(s->obj.get(), 0);
    }
    const float hysteresis = kParkMargin - kWakeMargin;
    // Each frame's window: the boxes taken into it, and the statics they reach.
    size_t empty = 0;
    for (StaticGroup& g : groups) {
        if (g.empty()) {
            ++empty;  // its frame may be gone with the objects it held
            continue;
        }
        glm::mat4 toLocal = g.frame ? g.frame->worldToLocalMatrix() : glm::mat4(1);
        auto local = [&](const Box& b) { return g.frame ? Through(toLocal, b) : b; };
        g.wake.clear();
        g.keep.clear();
        if (query) {
            g.wake.push_back(local(*query));
        } else {
            for (const Box& r : reach) {
                g.wake.push_back(local(r));
                g.keep.push_back(local(Grown(r, hysteresis)));
            }
        }
        for (const Box& b : g.wake) WakeNear(g, b, forStep);
    }
    // Levels played and gone leave empty groups behind: the index is built afresh once they are many.
    if (empty > 16 && empty * 2 > groups.size()) staticsDirty = true;
    if (query) return;
    for (size_t k = 0; k < awakeStatics.size();) {
        Parkable& p = statics[size_t(awakeStatics[k])];
        const StaticGroup& g = groups[size_t(p.group)];
        bool near = false;
        for (size_t i = 0; i < g.keep.size() && !near; ++i) near = Near(g.keep[i], p.min, p.max, 0);
        if (near)
            ++k;
        else
            Park(p);  // the last awake one takes its place: k is looked at again
    }
}

}  // namespace platform::physics_detail
