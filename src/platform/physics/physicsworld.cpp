/*
 * Keeps a Bullet world in step with the game's transforms, colliders and rigidbodies. Component
 * changes mostly set dirty flags; a sync then regroups colliders under their bodies, rebuilds the
 * bodies' shapes and moves whatever has a new transform version. A step runs that sync, applies
 * queued forces, lets Bullet simulate, writes the poses back to the transforms, and only then
 * collects and delivers contacts. A solid collider below a rigidbody becomes part of that body's
 * shape, while triggers and static colliders get a lone object of their own. Parked objects stay
 * registered here but outside Bullet's world. Layers are filtered twice, by whole object in the
 * broadphase and by child shape inside compounds.
 */
#include "platform/physics/physicsworld.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/world_internal.h"

namespace platform {
namespace physics_detail {
namespace {

// Children of a compound on layers that ignore each other never meet, whatever their bodies' layers.
bool ChildShapesMayCollide(const btCollisionShape* a, const btCollisionShape* b) {
    // The user pointer is the one MakeShape sets on each shape.
    auto* sa = static_cast<const ColliderState*>(a->getUserPointer());
    auto* sb = static_cast<const ColliderState*>(b->getUserPointer());
    // The callback is global to Bullet, so it may see shapes of several worlds. Without two states
    // of one world there is no matrix to ask, and the pair is let through.
    if (!sa || !sb || sa->world != sb->world) return true;
    return sa->world->LayersCollide(1u << sa->layer, 1u << sb->layer);
}

// Returns a value only so that it can initialise a function-local static, which makes the
// constructor run it once however many worlds are created.
bool InstallChildCallbacks() {
    gCompoundChildShapePairCallback = &ChildShapesMayCollide;
    gCompoundCompoundChildShapePairCallback = &ChildShapesMayCollide;
    return true;
}

// The tolerance is absolute and per axis, so rounding noise in a scale does not cost a new shape.
bool NearlyEqual(const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 d = glm::abs(a - b);
    return d.x <= 1e-6f && d.y <= 1e-6f && d.z <= 1e-6f;
}

// A mirrored object has a negative scale, but a shape needs positive sizes. The sign still counts
// for the centre's offset, in ShapePoseInWorld.
glm::vec3 AbsScale(const Transform* t) {
    return glm::abs(t->lossyScale());
}

// Exact on purpose: even the smallest difference counts as a move.
bool SameTransform(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getBasis() == b.getBasis();
}

}  // namespace

Filtering FilterFor(BodyMode mode) {
    switch (mode) {
        case BodyMode::Dynamic:
            return {btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter};
        case BodyMode::Kinematic:
            return {btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter};
        case BodyMode::Frozen:
            break;
    }
    return StaticFiltering();
}
Filtering StaticFiltering() {
    // The XOR takes the static bit out of the full mask, so two static objects never form a pair,
    // while a static and a moving one do.
    return {btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter};
}

// Once a filter callback is installed, Bullet no longer does its own group and mask test, so both
// directions are tested here before the layers.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask)) return false;
    if (!(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) return false;
    ObjRec* a = RecOf(p0);
    ObjRec* b = RecOf(p1);
    if (!a || !b) return true;
    // A body and the triggers riding on it share an owner and must not meet. Unattached static
    // colliders have a null owner, which must not count as a match.
    if (a->owner && a->owner == b->owner) return false;
    return _w.LayersCollide(a->layerBits, b->layerBits);
}

WorldImpl::WorldImpl(PhysicsWorld& o, Engine& e) : owner(o), engine(e) {
    [[maybe_unused]] static const bool installed = InstallChildCallbacks();
    // Every layer meets every other until IgnoreLayers clears a bit.
    matrix.fill(Layers::kAll);
    world.setGravity(ToBt(gravity));
    world.setForceUpdateAllAabbs(false);  // static objects get their box when they are moved
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
}

WorldImpl::~WorldImpl() {
    // Normally empty: the scene goes before the systems. Unhook whatever is left.
    for (auto& s : colliders) {
        if (s->obj) world.removeCollisionObject(s->obj.get());
        // A collider and a rigidbody may sit on the same transform, so the watcher is cleared only
        // while it is still this world.
        if (s->transform->watcher() == this) s->transform->SetWatcher(nullptr);
        s->collider->_state = nullptr;
        s->collider->_world = nullptr;
    }
    for (auto& b : bodies) {
        if (b->inWorld) world.removeRigidBody(b->body.get());
        if (b->transform->watcher() == this) b->transform->SetWatcher(nullptr);
        b->rb->_state = nullptr;
        b->rb->_world = nullptr;
    }
}

// True when at least one layer in bitsA meets at least one in bitsB. The loop visits set bits from
// the lowest up: for 0b0101 it reads row 0, clears that bit, reads row 2 and stops. An empty set
// on either side collides with nothing, so a body without colliders forms no pairs.
bool WorldImpl::LayersCollide(uint32_t bitsA, uint32_t bitsB) const {
    while (bitsA) {
        int i = std::countr_zero(bitsA);
        if (matrix[size_t(i)] & bitsB) return true;
        bitsA &= bitsA - 1;
    }
    return false;
}

// Turns a Bullet object and child index into a collider. Lone objects and bodies that use their
// single collider's shape directly ignore the index; only a compound needs it, and there an index
// out of range gives null.
ColliderState* WorldImpl::ColliderAt(const ObjRec* rec, int index) {
    if (!rec) return nullptr;
    if (rec->lone) return rec->lone;
    BodyState* b = rec->body;
    if (!b || b->children.empty()) return nullptr;
    if (!b->compound) return b->children[0];
    if (index < 0 || size_t(index) >= b->children.size()) return nullptr;
    return b->children[size_t(index)];
}

btTransform WorldImpl::WorldPose(const ColliderState* s) const {
    if (s->obj) return s->obj->getWorldTransform();
    if (s->body) {
        const btTransform& t = s->body->body->getWorldTransform();
        // A child index of -1 means the body uses the shape directly, so the body's pose is
        // already the collider's.
        return s->childIndex >= 0 ? t * s->local : t;
    }
    return btTransform::getIdentity();
}

// ---- components -------------------------------------------------------------------------------------

void WorldImpl::AddCollider(Collider* c) {
    auto s = std::make_unique<ColliderState>();
    s->world = this;
    s->collider = c;
    s->transform = c->transform();
    s->gameObject = c->gameObject();
    s->id = c->instanceId();
    s->trigger = c->isTrigger();
    s->layer = c->gameObject()->layer();
    // The position in the vector is remembered so that RemoveCollider can find the entry without a
    // search.
    s->index = colliders.size();
    c->_state = s.get();
    SetLive(s.get(), true);
    colliders.push_back(std::move(s));
    structureDirty = true;
}

void WorldImpl::RemoveCollider(ColliderState* s) {
    DropContacts(s);
    // Detach puts the collider back on the live and touched lists, so the removals from those
    // lists have to come after it.
    Detach(s);
    SetLive(s, false);
    if (s->transform->watcher() == this) s->transform->SetWatcher(nullptr);
    if (s->touched) std::erase(touchedColliders, s);
    if (s->parkable >= 0) Untrack(s->parkable);
    std::erase(movingLones, s);
    s->collider->_state = nullptr;
    // The last entry fills the gap and takes over its index, which keeps removal at constant cost.
    // The pop destroys the state, so s must not be used afterwards.
    size_t i = s->index;
    if (i + 1 != colliders.size()) {
        std::swap(colliders[i], colliders.back());
        colliders[i]->index = i;
    }
    colliders.pop_back();
}

// Nothing is rebuilt at once: several changes in one frame are settled together by the next
// Restructure.
void WorldImpl::ColliderChanged(ColliderState* s, bool shape, bool placement) {
    if (shape) s->shapeDirty = true;
    if (placement) s->placementDirty = true;
    structureDirty = true;
}

void WorldImpl::AddBody(Rigidbody* rb) {
    auto b = std::make_unique<BodyState>();
    b->world = this;
    b->rb = rb;
    b->transform = rb->transform();
    b->id = rb->instanceId();
    b->index = bodies.size();
    b->rec.body = b.get();
    b->rec.owner = rb;
    // No shape of its own until its colliders are placed: a wall's pieces become bodies by the hundred.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &noShape);
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserPointer(&b->rec);
    b->body->setSleepingThresholds(0.1f, 0.1f);
    rb->_state = b.get();
    BodyState* raw = b.get();
    bodies.push_back(std::move(b));
    // Its pose and mode now, so velocities and forces work at once; it enters Bullet's world once, with its
    // shape, at the sync (a frozen one only when something that moves comes near it).
    Transform* t = rb->transform();
    // The interpolation pose is set along with the real one, so that Bullet sees no movement
    // between them to turn into velocity.
    raw->body->setWorldTransform(btTransform(ToBt(t->rotation()), ToBt(t->position())));
    raw->body->setInterpolationWorldTransform(raw->body->getWorldTransform());
    raw->version = t->worldVersion();
    ApplyMode(raw);
    // ApplyMode has to come first, as it is what works out the mode read here.
    raw->parked = raw->mode == BodyMode::Frozen;
    SetLive(raw, !raw->parked);
    Touch(raw);
    // Colliders below may have been static or part of a body higher up. Marking them makes
    // Restructure look again for their nearest rigidbody, now that this one has a state.
    for (Collider* c : rb->gameObject()->GetComponentsInChildren<Collider>(true))
        if (c->_state) c->_state->placementDirty = true;
    structureDirty = true;
}

void WorldImpl::RemoveBody(BodyState* b) {
    if (b->inWorld) world.removeRigidBody(b->body.get());
    b->inWorld = false;
    SetLive(b, false);
    std::erase(wakeAsked, b);
    std::erase(pendingBodies, b);
    if (b->touched) std::erase(touchedBodies, b);
    if (b->parkable >= 0) Untrack(b->parkable);
    if (b->transform->watcher() == this) b->transform->SetWatcher(nullptr);
    // Its colliders become static (or go with it): their contacts end without exits, as if switched off.
    for (ColliderState* c : b->children) DropContacts(c);
    for (ColliderState* c : b->triggers) DropContacts(c);
    // The children keep their own shapes, so they outlive the body. With no body and no object
    // they count as unplaced, and Restructure gives them a new home.
    for (ColliderState* c : b->children) {
        c->body = nullptr;
        c->childIndex = -1;
        c->attached = nullptr;
        c->placementDirty = true;
        SetLive(c, true);
    }
    for (ColliderState* c : b->triggers) {
        // Still a trigger of its own, now static: out and in again with static filtering.
        c->attached = nullptr;
        c->rec.owner = nullptr;
        c->placementDirty = true;
        RemoveLone(c);
        AddLone(c);
        Touch(c);
    }
    structureDirty = true;
    // With its state gone the component no longer counts in ResolveAttachment, so the colliders
    // attach to a rigidbody further up or become static.
    b->rb->_state = nullptr;
    size_t i = b->index;
    if (i + 1 != bodies.size()) {
        std::swap(bodies[i], bodies.back());
        bodies[i]->index = i;
    }
    bodies.pop_back();
}

void WorldImpl::BodyChanged(BodyState* b) {
    BodyMode before = b->mode;
    bool wasIn = b->inWorld;
    Rigidbody* rb = b->rb;
    BodyMode now = rb->isKinematic()                                            ? BodyMode::Kinematic
                   : HasAll(rb->constraints(), RigidbodyConstraints::FreezeAll) ? BodyMode::Frozen
                                                                                : BodyMode::Dynamic;
    // The same kind of body may still have a new mass, drag, constraint or gravity setting, and
    // those can change while it stays in the world.
    if (now == before) {
        ApplyMode(b);
        return;
    }
    // A new kind of body: Bullet wants it out of the world while its flags change.
    if (wasIn) world.removeRigidBody(b->body.get());
    b->inWorld = false;
    Touch(b);
    for (ColliderState* t : b->triggers) Touch(t);
    if (b->parked) {
        // Released from being held: it enters where its transform is now.
        b->parked = false;
        SetLive(b, true);
        // Zero serves as a mark for "pose unknown" and makes the block below read the transform
        // again.
        b->version = 0;
    }
    b->body->setLinearVelocity(btVector3(0, 0, 0));
    b->body->setAngularVelocity(btVector3(0, 0, 0));
    ApplyMode(b);
    if (b->version == 0) {
        Transform* t = b->transform;
        btTransform pose(ToBt(t->rotation()), ToBt(t->position()));
        b->body->setWorldTransform(pose);
        b->body->setInterpolationWorldTransform(pose);
        b->version = t->worldVersion();
    }
    // A body still waiting for its shape enters at the sync, once.
    if (!b->dirty) AddToWorld(b);
    // A trigger's flags and filter follow the mode of its body, so it goes out and in again. This
    // must come after ApplyMode, which stores the new mode that AddLone reads.
    for (ColliderState* t : b->triggers) {
        RemoveLone(t);
        AddLone(t);
    }
}

// Copies the component's settings to the Bullet body and may be called again at any time.
// Kinematic wins over frozen: a kinematic body with all its axes frozen stays kinematic.
void WorldImpl::ApplyMode(BodyState* b) {
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    b->mode = rb->isKinematic()                                            ? BodyMode::Kinematic
              : HasAll(rb->constraints(), RigidbodyConstraints::FreezeAll) ? BodyMode::Frozen
                                                                           : BodyMode::Dynamic;
    // Both kind bits are cleared first, so none is left over from the previous mode.
    int flags = body->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b->mode == BodyMode::Dynamic) {
        UpdateInertia(b);
        body->setCollisionFlags(flags);
    } else {
        // Setting a mass of 0 makes Bullet turn on the static flag by itself. The flags are
        // therefore written after it, from the copy taken before, or a kinematic body would also
        // be marked static.
        body->setMassProps(0, btVector3(0, 0, 0));
        body->setCollisionFlags(flags |
                                (b->mode == BodyMode::Kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                                : btCollisionObject::CF_STATIC_OBJECT));
    }
    RigidbodyConstraints c = rb->constraints();
    using RC = RigidbodyConstraints;
    // A factor of 0 locks an axis: freezing X alone gives (0, 1, 1). ApplyPending multiplies its
    // velocity changes by the same factors.
    body->setLinearFactor(btVector3(HasAll(c, RC::FreezePositionX) ? 0 : 1,
                                    HasAll(c, RC::FreezePositionY) ? 0 : 1,
                                    HasAll(c, RC::FreezePositionZ) ? 0 : 1));
    body->setAngularFactor(btVector3(HasAll(c, RC::FreezeRotationX) ? 0 : 1,
                                     HasAll(c, RC::FreezeRotationY) ? 0 : 1,
                                     HasAll(c, RC::FreezeRotationZ) ? 0 : 1));
    // Bullet gives a dynamic body the world's gravity when it is added, unless this flag is set.
    // Without the flag, a body that opted out would start to fall after its next AddToWorld.
    if (rb->useGravity()) {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(ToBt(gravity));
    } else {
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
    // Drag as a factor 1 / (1 + drag × dt) per step, expressed in Bullet's (1 - d)^dt.
    auto damping = [this](float drag) {
        if (drag <= 0) return 0.f;
        // Solving (1 - d)^dt = perStep gives d = 1 - perStep^(1/dt). With a drag of 1 and a step
        // of 0.02 s, perStep is 1/1.02, about 0.980, and d is about 0.628. As d depends on the
        // step length, Step calls ApplyMode again when that changes.
        float perStep = 1.f / (1.f + drag * dampingDt);
        return std::clamp(1.f - std::pow(perStep, 1.f / dampingDt), 0.f, 1.f);
    };
    body->setDamping(damping(rb->drag()), damping(rb->angularDrag()));
}

void WorldImpl::UpdateInertia(BodyState* b) {
    // Kinematic and frozen bodies must keep the zero mass that ApplyMode gave them.
    if (b->mode != BodyMode::Dynamic) return;
    float mass = b->rb->mass();
    btVector3 inertia(0, 0, 0);
    if (!b->children.empty()) {
        b->body->getCollisionShape()->calculateLocalInertia(mass, inertia);
        // Stored per unit of mass, so that it still fits if the mass changes while no collider is
        // on.
        b->lastInertia = inertia / mass;
        b->hasInertia = true;
    } else if (b->hasInertia) {
        // A body whose colliders were all switched off keeps turning as it did.
        inertia = b->lastInertia * mass;
    } else {
        // A unit cube's inertia is m × (1 + 1) / 12, which is m / 6 about each axis: a mass of 3
        // gives 0.5.
        inertia = btVector3(1, 1, 1) * (mass / 6.f);  // a unit cube
    }
    b->body->setMassProps(mass, inertia);
    // setMassProps changes only the local inertia. ApplyPending uses the world one before Bullet's
    // step, so it is refreshed here.
    b->body->updateInertiaTensor();
}

void WorldImpl::AddToWorld(BodyState* b) {
    // A parked body stays out until it is released, and a second call for a body already in the
    // world does nothing.
    if (b->parked || b->inWorld) return;
    Filtering f = FilterFor(b->mode);
    // A moving body that enters in a step's sync is looked at by the step's own box update, which always
    // moves a new box in the tree (it grows by the contact threshold) and finds its pairs then: found at
    // the insertion as well, a wall's pieces would be searched for twice in the frame they fly.
    broadphase.m_deferedcollide = inStepSync && b->mode != BodyMode::Frozen;
    world.addRigidBody(b->body.get(), f.group, f.mask);
    // Back to normal for insertions outside a step, whose pairs must be found at once.
    broadphase.m_deferedcollide = false;
    b->inWorld = true;
    if (b->mode == BodyMode::Kinematic)
        b->body->setActivationState(DISABLE_DEACTIVATION);
    else if (b->mode == BodyMode::Dynamic) {
        // Forced, because a plain setActivationState does not replace DISABLE_DEACTIVATION, and a
        // body that was kinematic before would then never sleep again.
        b->body->forceActivationState(ACTIVE_TAG);
        b->body->setDeactivationTime(0);
    }
}

// ---- placement --------------------------------------------------------------------------------------

void WorldImpl::ResolveAttachment(ColliderState* s) {
    // Walks up from the collider's own object to the nearest rigidbody registered here. The chain
    // records the ancestors passed, ending with the rigidbody's object: with the collider on C,
    // its parent B and the rigidbody on A, it is B, A. It is empty when the rigidbody is on C
    // itself.
    s->attached = nullptr;
    s->chain.clear();
    Transform* t = s->collider->transform();
    for (Transform* cur = t; cur; cur = cur->parent()) {
        if (cur != t) s->chain.push_back(cur);
        if (auto* rb = cur->gameObject()->GetComponent<Rigidbody>(); rb && rb->_state) {
            s->attached = rb;
            break;
        }
    }
}

// The ancestors from the parent up to the rigidbody's object (or the root) are those seen last time;
// only pointers are compared, so a stale entry is harmless.
bool WorldImpl::ChainMatches(const ColliderState* s) const {
    const Transform* t = s->collider->transform()->parent();
    for (Transform* expected : s->chain) {
        if (t != expected) return false;
        // Here t equals an entry of the chain, which never holds null, so taking its parent is
        // valid.
        t = t->parent();
    }
    // What lies above the rigidbody does not matter. Without one the walk must have ended at the
    // root, as a new ancestor could bring a rigidbody with it.
    return s->attached ? true : t == nullptr;
}

void WorldImpl::MakeShape(ColliderState* s, const glm::vec3& scale) {
    // Remembered so that later syncs can tell a change of scale from a mere move.
    s->scale = scale;
    s->dims = DimsFor(*s->collider, scale);
    const ShapeDims& d = s->dims;
    switch (d.type) {
        case ColliderShape::Box:
            s->shape = std::make_unique<btBoxShape>(ToBt(d.halfExtents));
            break;
        case ColliderShape::Sphere:
            s->shape = std::make_unique<btSphereShape>(d.radius);
            break;
        case ColliderShape::Capsule:
            // Bullet's capsule height is the distance between the centres of the two end spheres,
            // not the full length: a radius of 0.5 and a half segment of 0.5 give a height of 1
            // and a total length of 2. Any axis other than 0 and 2 means Y.
            if (d.axis == 0)
                s->shape = std::make_unique<btCapsuleShapeX>(d.radius, 2 * d.halfSegment);
            else if (d.axis == 2)
                s->shape = std::make_unique<btCapsuleShapeZ>(d.radius, 2 * d.halfSegment);
            else
                s->shape = std::make_unique<btCapsuleShape>(d.radius, 2 * d.halfSegment);
            break;
    }
    s->shape->setUserPointer(s);
}

// A new world scale: a shape of the same kind takes the old one's place, so Bullet's cached pair
// algorithms stay valid.
void WorldImpl::ReplaceShape(ColliderState* s, const glm::vec3& scale, bool forStep) {
    // The old shape is held until the function returns, so Bullet's pointers are moved to the new
    // one before the old is freed.
    std::unique_ptr<btCollisionShape> old = std::move(s->shape);
    MakeShape(s, scale);
    if (s->obj) {
        s->obj->setCollisionShape(s->shape.get());
        RefreshAabb(s->obj.get(), forStep);
    } else if (BodyState* b = s->body) {
        if (s->childIndex < 0) {
            b->body->setCollisionShape(s->shape.get());
        } else {
            // The child is changed in place, which keeps its index and those of its siblings.
            // updateChildTransform then refits the compound's box to the new size, even though the
            // local pose is the same.
            btCompoundShapeChild& child = b->compound->getChildList()[s->childIndex];
            child.m_childShape = s->shape.get();
            child.m_childMargin = s->shape->getMargin();
            b->compound->updateChildTransform(s->childIndex, s->local, true);
        }
        // A new size means a different inertia for the same mass.
        UpdateInertia(b);
        if (b->inWorld) RefreshAabb(b->body.get(), forStep);
    }
}

btTransform ShapePoseInWorld(const Collider* c) {
    Transform* t = c->transform();
    glm::quat r = t->rotation();
    // The centre is scaled with its sign and then rotated: at position (5, 0, 0), unrotated, a
    // centre of (1, 0, 0) with a scale of -2 on X puts the shape at (3, 0, 0).
    glm::vec3 p = t->position() + r * (c->center() * t->lossyScale());
    return btTransform(ToBt(r), ToBt(p));
}

// Takes the collider out of whatever holds it, a lone object or a body, and copes with one that
// was never placed. The shape itself stays until MakeShape replaces it.
void WorldImpl::Detach(ColliderState* s) {
    if (s->obj) {
        RemoveLone(s);
        s->obj.reset();
    }
    if (BodyState* b = s->body) {
        std::erase(b->children, s);
        b->dirty = true;
        structureDirty = true;
        // The body's shape may still point at ours until it is rebuilt: rebuild now.
        Rebuild(b);
    }
    // Has to run while attached still names the old rigidbody, since that one's list holds the
    // trigger.
    if (s->attached && s->attached->_state) std::erase(s->attached->_state->triggers, s);
    s->body = nullptr;
    s->childIndex = -1;
    SetLive(s, true);
    Touch(s);
}

// With a body, the collider only joins its children, and the shape is built by the later Rebuild.
// Without one it gets a lone object. MakeShape must have run before, because the lone object takes
// the shape at once.
void WorldImpl::Attach(ColliderState* s, BodyState* b) {
    if (b) {
        s->body = b;
        b->children.push_back(s);
        b->dirty = true;
        // Children of a parked body need no look at every sync, so they leave the live list with
        // it.
        SetLive(s, !b->parked);
        return;
    }
    if (s->trigger)
        s->obj = std::make_unique<btCollisionObject>();
    else
        s->obj = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(0, nullptr, s->shape.get()));
    s->objIsRigid = !s->trigger;
    s->obj->setCollisionShape(s->shape.get());
    s->obj->setUserPointer(&s->rec);
    // The record is filled in only after its address went to Bullet. That works because the
    // address stays the same, and it must be complete before AddLone lets the filter read it.
    s->rec = ObjRec{};
    s->rec.lone = s;
    s->rec.owner = s->attached;
    s->rec.layerBits = 1u << s->layer;
    btTransform pose = ShapePoseInWorld(s->collider);
    s->obj->setWorldTransform(pose);
    s->obj->setInterpolationWorldTransform(pose);
    s->parked = StaticLone(s);  // enters when something that moves comes near
    SetLive(s, !s->parked);
    AddLone(s);
    Touch(s);
    // The body needs this list to filter its triggers again when its mode changes or it is
    // removed.
    if (s->attached && s->attached->_state) s->attached->_state->triggers.push_back(s);
}

// Works out the flags and filter from the current state on every call, so RemoveLone followed by
// AddLone is enough to apply a new mode or owner.
void WorldImpl::AddLone(ColliderState* s) {
    btCollisionObject* o = s->obj.get();
    BodyState* follow = s->attached ? s->attached->_state : nullptr;
    bool moving = follow && follow->mode != BodyMode::Frozen;
    int flags = o->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |= moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    // Overlaps are still detected, but the solver does not push anything apart.
    if (s->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    if (moving) {
        s->parked = false;
        SetLive(s, true);
    }
    // A broadphase handle means the object is already in the world, and adding it twice must not
    // happen.
    if (s->parked || o->getBroadphaseHandle()) return;
    // A trigger that rides on a moving body meets static colliders too, as the body itself would.
    Filtering f = moving ? FilterFor(BodyMode::Kinematic) : StaticFiltering();
    if (s->objIsRigid)
        world.addRigidBody(static_cast<btRigidBody*>(o), f.group, f.mask);
    else
        world.addCollisionObject(o, f.group, f.mask);
    // Its pose is set from outside, so it must not fall asleep and miss overlaps.
    if (moving) o->setActivationState(DISABLE_DEACTIVATION);
}

void WorldImpl::RemoveLone(ColliderState* s) {
    // Parked or not yet added objects have no handle, so callers need not check first.
    if (!s->obj || !s->obj->getBroadphaseHandle()) return;
    if (s->objIsRigid)
        world.removeRigidBody(static_cast<btRigidBody*>(s->obj.get()));
    else
        world.removeCollisionObject(s->obj.get());
}

void WorldImpl::Rebuild(BodyState* b) {
    b->dirty = false;
    Touch(b);
    // Bullet caches contacts and algorithms for the old shape. Taking the body out drops them
    // before the shape changes.
    if (b->inWorld) world.removeRigidBody(b->body.get());
    b->inWorld = false;
    // Sorting by id makes the child order, and so the child indices, independent of the order in
    // which colliders were attached.
    std::sort(b->children.begin(), b->children.end(),
              [](const ColliderState* x, const ColliderState* y) { return x->id < y->id; });
    Transform* t = b->rb->transform();
    glm::vec3 bodyPos = t->position();
    glm::quat bodyRot = t->rotation();
    glm::quat inv = glm::inverse(bodyRot);
    // The old compound is kept alive until the body points at its new shape. The move also leaves
    // the member null, which is how ColliderAt recognises a body without a compound.
    auto old = std::move(b->compound);
    b->rec.layerBits = 0;
    // The union lets the broadphase keep a pair if any child could collide. Within a compound,
    // ChildShapesMayCollide then decides for each child.
    for (ColliderState* c : b->children) b->rec.layerBits |= 1u << c->layer;
    // A single uncentred offset or a collider on a child object would need a local pose. Only when
    // neither applies can the body use the shape itself and save the compound.
    bool direct = b->children.size() == 1 && b->children[0]->collider->transform() == t &&
                  b->children[0]->collider->center() == glm::vec3(0);
    if (direct) {
        b->children[0]->childIndex = -1;
        b->children[0]->local = btTransform::getIdentity();
        b->body->setCollisionShape(b->children[0]->shape.get());
    } else if (b->children.empty()) {
        b->body->setCollisionShape(&noShape);
    } else {
        b->compound = std::make_unique<btCompoundShape>(true, int(b->children.size()));
        for (size_t i = 0; i < b->children.size(); ++i) {
            ColliderState* c = b->children[i];
            btTransform w = ShapePoseInWorld(c->collider);
            // The child's pose is expressed in the body's frame: for an unrotated body at (10, 0,
            // 0) and a shape at (12, 1, 0) the offset is (2, 1, 0).
            glm::vec3 rel = inv * (ToGlm(w.getOrigin()) - bodyPos);
            c->local = btTransform(ToBt(inv * ToGlm(w.getRotation())), ToBt(rel));
            c->childIndex = int(i);
            b->compound->addChildShape(c->local, c->shape.get());
        }
        b->body->setCollisionShape(b->compound.get());
    }
    old.reset();
    btTransform pose(ToBt(bodyRot), ToBt(bodyPos));
    b->body->setWorldTransform(pose);
    b->body->setInterpolationWorldTransform(pose);
    b->version = t->worldVersion();
    // Before AddToWorld, because the mode chosen here decides the filter, and the inertia must
    // come from the new shape.
    ApplyMode(b);
    AddToWorld(b);
}

void WorldImpl::Restructure() {
    structureDirty = false;
    for (size_t i = 0; i < colliders.size(); ++i) {
        ColliderState* s = colliders[i].get();
        if (!s->placementDirty && !s->shapeDirty) continue;
        Rigidbody* before = s->attached;
        bool wasTrigger = s->trigger;
        bool placed = s->obj || s->body;
        if (s->placementDirty) ResolveAttachment(s);
        s->trigger = s->collider->isTrigger();
        // Only these cases need a new shape and home. If just the chain of parents changed and the
        // rigidbody is the same, the collider stays where it is.
        bool moved = !placed || s->shapeDirty || before != s->attached || wasTrigger != s->trigger;
        if (moved) {
            // Detach under the old attachment, so its trigger list forgets this collider.
            Rigidbody* now = s->attached;
            s->attached = before;
            Detach(s);
            s->attached = now;
            Transform* t = s->collider->transform();
            MakeShape(s, AbsScale(t));
            Attach(s, (s->attached && !s->trigger) ? s->attached->_state : nullptr);
            s->version = t->worldVersion();
        }
        s->placementDirty = false;
        s->shapeDirty = false;
        // The new placement already used the current pose. A collider that was not moved keeps its
        // flag, and the sync updates its pose afterwards.
        if (moved) s->poseDirty = false;
    }
    // Attach only marks a body dirty, so ten colliders gained by one body in this pass are built
    // into its shape together.
    for (auto& b : bodies)
        if (b->dirty) {
            Rebuild(b.get());
            for (ColliderState* c : b->children) {
                c->poseDirty = false;
                c->version = c->collider->transform()->worldVersion();
            }
        }
}

// ---- sync -------------------------------------------------------------------------------------------

// The step brings every active object's box up to date itself, swept over the step: done here as well, a
// flying body's box would be moved in Bullet's tree twice a step (the tree's update, not the box, is the
// cost). Outside a step (a query's sync) the broadphase must be right at once.
void WorldImpl::RefreshAabb(btCollisionObject* o, bool forStep) {
    // Objects outside the world have no handle and no box to refresh; they get one when they
    // enter.
    if (o->getBroadphaseHandle() && !(forStep && o->isActive())) world.updateSingleAabb(o);
}

// Moves an object without giving it velocity, as both poses are set. A sleeping dynamic body is
// woken, or it would stay hanging at its new place.
void WorldImpl::Teleport(btCollisionObject* o, const btTransform& t, bool forStep) {
    o->setWorldTransform(t);
    o->setInterpolationWorldTransform(t);
    if (!o->isStaticOrKinematicObject()) o->activate();
    RefreshAabb(o, forStep);
}

void WorldImpl::Sync(bool forStep, const Box* query) {
    // Read by AddToWorld, which may leave the search for pairs to the step only while a step
    // follows.
    inStepSync = forStep;
    SyncAll(forStep, query);
    inStepSync = false;
}

void WorldImpl::SyncAll(bool forStep, const Box* query) {
    ProcessStale();
    // Parked statics are left out: their layer is looked at when they enter, their own changes reach
    // ProcessStale through their transforms' watcher, and their parent's moves do not concern them.
    for (ColliderState* s : live) {
        int layer = s->gameObject->layer();
        if (layer != s->layer) {
            s->layer = layer;
            LayerChanged(s);
        }
        if (s->transform->worldVersion() != s->version) {
            s->poseDirty = true;
            // A new version can mean a new parent as well as a move, so the ancestors are compared
            // before the attachment is trusted.
            if (!s->placementDirty && !ChainMatches(s)) {
                s->placementDirty = true;
                structureDirty = true;
            }
        }
    }
    // Regrouping comes before the poses: the loops below need each collider's final body and child
    // index.
    if (structureDirty) Restructure();
    if (staticsDirty) RebuildStatics();
    // Parked bodies are placed when they enter (one moved by code enters at once, in UpdateParking).
    for (BodyState* b : liveBodies) SyncBody(b, forStep);
    for (ColliderState* s : live)
        if (s->obj && s->poseDirty && !s->parked) SyncLone(s, forStep);
    UpdateParking(forStep, query);
}

void WorldImpl::SyncBody(BodyState* b, bool forStep) {
    Transform* t = b->transform;
    btRigidBody* body = b->body.get();
    const uint64_t version = t->worldVersion();  // a walk up the parents: once a body
    // Differs only when something other than the simulation moved the transform, since WriteBack
    // stores the version it causes. Bullet's own result is therefore not treated as a teleport.
    if (version != b->version) {
        glm::vec3 p = t->position();
        glm::quat r = t->rotation();
        b->version = version;
        Teleport(body, btTransform(ToBt(r), ToBt(p)), forStep);
    }
    glm::quat invBody(1, 0, 0, 0);
    bool haveInv = false;
    for (ColliderState* c : b->children) {
        if (!c->poseDirty) continue;
        Transform* ct = c->transform;
        glm::vec3 scale = AbsScale(ct);
        if (!NearlyEqual(scale, c->scale)) ReplaceShape(c, scale, forStep);
        if (c->childIndex >= 0) {
            // The inverse rotation is worked out for the first child that needs it, then shared by
            // the rest.
            if (!haveInv) {
                invBody = glm::inverse(t->rotation());
                haveInv = true;
            }
            btTransform w = ShapePoseInWorld(c->collider);
            glm::vec3 rel = invBody * (ToGlm(w.getOrigin()) - t->position());
            btTransform local(ToBt(invBody * ToGlm(w.getRotation())), ToBt(rel));
            // When parent and child move together the local pose often stays the same, and the
            // compound need not be touched.
            if (!SameTransform(local, c->local)) {
                c->local = local;
                b->compound->updateChildTransform(c->childIndex, local, true);
                if (b->inWorld) RefreshAabb(body, forStep);
            }
        }
        c->version = ct == t ? version : ct->worldVersion();
        c->poseDirty = false;
    }
    // Requested moves belong to a step. A query's sync leaves them waiting.
    if (!forStep) return;
    if (b->hasMovePosition || b->hasMoveRotation) {
        // Starts from the current pose, so a request for only a position keeps the rotation, and
        // the other way round.
        btTransform target = body->getWorldTransform();
        if (b->hasMovePosition) target.setOrigin(ToBt(b->movePosition));
        if (b->hasMoveRotation) target.setRotation(ToBt(b->moveRotation));
        b->hasMovePosition = b->hasMoveRotation = false;
        if (b->mode == BodyMode::Kinematic) {
            // Only the target: Bullet derives the velocity from the interpolation pose at the step.
            body->setWorldTransform(target);
            RefreshAabb(body, forStep);
        } else {
            Teleport(body, target, forStep);
        }
        // Makes Step write the pose back even for a kinematic body, which its own check for
        // movement leaves out.
        b->movedByCode = true;
    }
    // Taken after all moves by code, so the comparison after the step sees only what the
    // simulation did.
    b->beforeStep = body->getWorldTransform();
}

void WorldImpl::SyncLone(ColliderState* s, bool forStep) {
    Transform* t = s->collider->transform();
    glm::vec3 scale = AbsScale(t);
    if (!NearlyEqual(scale, s->scale)) ReplaceShape(s, scale, forStep);
    Teleport(s->obj.get(), ShapePoseInWorld(s->collider), forStep);
    s->version = t->worldVersion();
    s->poseDirty = false;
}

void WorldImpl::LayerChanged(ColliderState* s) {
    if (s->obj) {
        s->rec.layerBits = 1u << s->layer;
        Refilter(s->obj.get());
    } else if (BodyState* b = s->body) {
        // Built anew from all children instead of swapping one bit, since a sibling may still be
        // on the old layer.
        b->rec.layerBits = 0;
        for (ColliderState* c : b->children) b->rec.layerBits |= 1u << c->layer;
        if (b->inWorld) Refilter(b->body.get());
    }
}

// The filter is asked only when a pair is created. After a layer change the existing pairs must go
// and the overlaps be searched again.
void WorldImpl::Refilter(btCollisionObject* o) {
    btBroadphaseProxy* proxy = o->getBroadphaseHandle();
    if (!proxy) return;
    broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(proxy, &dispatcher);
    AddPairsFor(o);
}

void WorldImpl::AddPairsFor(btCollisionObject* o) {
    struct Adder : btBroadphaseAabbCallback {
        btBroadphaseProxy* self;
        btOverlappingPairCache* cache;
        bool process(const btBroadphaseProxy* other) override {
            // The search finds the object's own box too, which must not pair with itself. Adding a
            // pair asks PairFilter, so unwanted ones are refused there.
            if (other != self) cache->addOverlappingPair(self, const_cast<btBroadphaseProxy*>(other));
            return true;
        }
    } adder;
    adder.self = o->getBroadphaseHandle();
    adder.cache = broadphase.getOverlappingPairCache();
    if (!adder.self) return;
    broadphase.aabbTest(adder.self->m_aabbMin, adder.self->m_aabbMax, adder);
}

void WorldImpl::RefilterLayers(uint32_t mask) {
    btOverlappingPairCache* cache = broadphase.getOverlappingPairCache();
    // Collected first and removed afterwards, because removing a pair reorders the array being
    // walked.
    std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> drop;
    btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        ObjRec* a = RecOf(pairs[i].m_pProxy0);
        ObjRec* b = RecOf(pairs[i].m_pProxy1);
        if ((a && (a->layerBits & mask)) || (b && (b->layerBits & mask)))
            drop.emplace_back(pairs[i].m_pProxy0, pairs[i].m_pProxy1);
    }
    // Removing the pairs drops their cached contacts too, so nothing stale survives the switch.
    for (auto& [p0, p1] : drop) cache->removeOverlappingPair(p0, p1, &dispatcher);
    btCollisionObjectArray& objs = world.getCollisionObjectArray();
    for (int i = 0; i < objs.size(); ++i) {
        ObjRec* r = RecOf(objs[i]);
        if (r && (r->layerBits & mask)) AddPairsFor(objs[i]);
    }
}

// The matrix is kept symmetric: ignoring 3 and 5 clears bit 5 in row 3 and bit 3 in row 5. Both
// layers must be within 0..31, which IgnoreLayerCollision checks.
void WorldImpl::IgnoreLayers(int a, int b, bool ignore) {
    uint32_t before = matrix[size_t(a)];
    if (ignore) {
        matrix[size_t(a)] &= ~(1u << b);
        matrix[size_t(b)] &= ~(1u << a);
    } else {
        matrix[size_t(a)] |= 1u << b;
        matrix[size_t(b)] |= 1u << a;
    }
    // The two rows change together, so comparing one is enough. A call that changes nothing skips
    // the costly search for pairs.
    if (matrix[size_t(a)] != before) RefilterLayers((1u << a) | (1u << b));
}

// ---- step -------------------------------------------------------------------------------------------

void WorldImpl::QueueForces(BodyState* b) {
    // The flag keeps a body in the list once, however many forces are added before the step.
    if (b->pendingForces) return;
    b->pendingForces = true;
    pendingBodies.push_back(b);
}

void WorldImpl::AskWake(BodyState* b) {
    // Only a parked body needs waking, and one request is enough.
    if (!b->parked || b->wakeAsked) return;
    b->wakeAsked = true;
    wakeAsked.push_back(b);
}

void WorldImpl::ApplyPending(BodyState* b, float dt) {
    if (!b->pendingForces) return;
    b->pendingForces = false;
    // What was queued for a kinematic or frozen body is discarded, not saved for a later change of
    // mode.
    if (b->mode == BodyMode::Dynamic) {
        btRigidBody* body = b->body.get();
        float invMass = body->getInvMass();
        // Forces and accelerations act over the step, impulses and velocity changes at once, and
        // mass counts only for forces and impulses. With mass 2, force 10, impulse 4 and a step of
        // 0.02, the change is 10 × 0.5 × 0.02 + 4 × 0.5 = 2.1.
        glm::vec3 dv = (b->force * invMass + b->acceleration) * dt + b->impulse * invMass + b->velocityChange;
        btVector3 invIw_t = body->getInvInertiaTensorWorld() * ToBt(b->torque * dt + b->angularImpulse);
        glm::vec3 dw = ToGlm(invIw_t) + b->angularAcceleration * dt + b->angularVelocityChange;
        body->setLinearVelocity(body->getLinearVelocity() + ToBt(dv) * body->getLinearFactor());
        body->setAngularVelocity(body->getAngularVelocity() + ToBt(dw) * body->getAngularFactor());
        ClampAngular(b);
        body->activate();
    }
    b->force = b->acceleration = b->impulse = b->velocityChange = glm::vec3(0);
    b->torque = b->angularAcceleration = b->angularImpulse = b->angularVelocityChange = glm::vec3(0);
}

void WorldImpl::ClampAngular(BodyState* b) {
    float maxW = b->rb->maxAngularVelocity();
    btVector3 w = b->body->getAngularVelocity();
    float len = w.length();
    // Shortens the vector but keeps its axis: a speed of 14 with a limit of 7 is scaled by 0.5.
    // The test for a positive length avoids a division by zero.
    if (len > maxW && len > 0) b->body->setAngularVelocity(w * (maxW / len));
}

void WorldImpl::WriteBack(BodyState* b) {
    Transform* t = b->rb->transform();
    const btTransform& w = b->body->getWorldTransform();
    t->SetPositionAndRotation(ToGlm(w.getOrigin()), ToGlm(w.getRotation()));
    b->version = t->worldVersion();  // the pose itself is worked out when someone reads it
    // These colliders share the body's transform, so its new version is no news to them. Colliders
    // on child objects are compared again at the next sync.
    for (ColliderState* c : b->children)
        if (c->collider->transform() == t) c->version = b->version;
}

void WorldImpl::Step(float dt) {
    if (dt <= 0) return;
    // The damping factors were computed for the previous step length, so each body needs new ones.
    if (std::abs(dt - dampingDt) > 1e-6f) {
        dampingDt = dt;
        for (auto& b : bodies) ApplyMode(b.get());
    }
    Sync(true);
    // After the sync, so that mode, mass and inertia are current, and before the simulation, which
    // uses the new velocities.
    for (BodyState* b : pendingBodies) ApplyPending(b, dt);
    pendingBodies.clear();
    // Recorded after the forces and before the solver changes the velocities.
    for (BodyState* b : liveBodies) b->velocityBefore = ToGlm(b->body->getLinearVelocity());
    // With 0 substeps Bullet advances by exactly dt in one go and neither saves up time nor
    // interpolates.
    world.stepSimulation(dt, 0, dt);
    for (BodyState* b : liveBodies) {
        bool write = b->movedByCode;
        // Sleeping bodies have not moved, and skipping them leaves their transforms' versions
        // alone.
        if (b->mode == BodyMode::Dynamic && b->body->isActive()) {
            ClampAngular(b);
            write = write || !SameTransform(b->body->getWorldTransform(), b->beforeStep);
        }
        b->movedByCode = false;
        if (write) WriteBack(b);
    }
    // The vector is borrowed from the scratch storage to reuse its memory.
    std::vector<Contact> now = std::move(scratch.now);
    now.clear();
    // Contacts come last, when the transforms already hold the poses this step produced.
    CollectContacts(now);
    Deliver(now);
}

}  // namespace physics_detail

using namespace physics_detail;

PhysicsWorld::PhysicsWorld(Engine& engine) : _impl(std::make_unique<WorldImpl>(*this, engine)) {}
// Defined here because unique_ptr needs the complete WorldImpl to destroy it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnPhase(Phase phase, float dt) {
    if (phase == Phase::Physics) _impl->Step(dt);
}
void PhysicsWorld::Step(float dt) {
    _impl->Step(dt);
}
// Not part of a step: boxes are refreshed at once, and requested moves stay queued.
void PhysicsWorld::SyncTransforms() {
    _impl->Sync(false);
}

glm::vec3 PhysicsWorld::gravity() const {
    return _impl->gravity;
}
void PhysicsWorld::SetGravity(const glm::vec3& g) {
    // A NaN or infinite value would spread into the velocity of every falling body, so it is
    // refused and the old gravity kept.
    PLOG_FAIL_COND(!Finite(g), "physics", "SetGravity: gravity must be finite; kept " << _impl->gravity.y);
    _impl->gravity = g;
    _impl->world.setGravity(ToBt(g));
    // Bullet updates only awake bodies; sleeping ones would wake with the old gravity.
    for (auto& b : _impl->bodies)
        if (b->rb->useGravity()) b->body->setGravity(ToBt(g));
}

namespace {
// Guards the shifts and matrix lookups: shifting a 32-bit value by a negative amount or by 32 and
// more is undefined.
bool ValidLayer(int layer, const char* what) {
    if (layer >= 0 && layer < Layers::kCount) return true;
    PLOG_WARN("physics", what << ": layer " << layer << " is outside 0..31");
    return false;
}
}  // namespace

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a, "IgnoreLayerCollision") || !ValidLayer(b, "IgnoreLayerCollision")) return;
    _impl->IgnoreLayers(a, b, ignore);
}
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    // An invalid layer is reported as not ignored, after a warning.
    if (!ValidLayer(a, "GetIgnoreLayerCollision") || !ValidLayer(b, "GetIgnoreLayerCollision")) return false;
    return !(_impl->matrix[size_t(a)] & (1u << b));
}

// Counts registered bodies, parked ones included, so it can exceed what Bullet's world holds.
size_t PhysicsWorld::bodyCount() const {
    return _impl->bodies.size();
}
size_t PhysicsWorld::colliderCount() const {
    return _impl->colliders.size();
}
size_t PhysicsWorld::contactCount() const {
    return _impl->contacts.size();
}
size_t PhysicsWorld::broadphaseCount() const {
    return _impl->activeObjects();
}

PhysicsWorld& Physics::world() {
    return Engine::current().System<PhysicsWorld>();
}

}  // namespace platform
