#pragma once
// Private to platform/physics: the Bullet side of the physics world. Never include it from elsewhere.
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/physicsworld.h"
#include "platform/physics/rigidbody.h"

namespace platform {
class Behaviour;
}

namespace platform::physics_detail {

inline btVector3 ToBt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

struct WorldImpl;
struct BodyState;
struct ColliderState;
struct QueryShape;
struct ObjRec;

inline ObjRec* RecOf(const btCollisionObject* o) {
    return static_cast<ObjRec*>(o->getUserPointer());
}
inline ObjRec* RecOf(const btBroadphaseProxy* p) {
    return RecOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}
inline bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Dynamic: moved by the solver. Kinematic: moved by code. Frozen: a rigidbody with every axis frozen,
// which Bullet holds as a static object until a constraint is released.
enum class BodyMode { Dynamic, Kinematic, Frozen };

// What every btCollisionObject's user pointer points at.
struct ObjRec {
    BodyState* body = nullptr;         // a rigidbody's object
    ColliderState* lone = nullptr;     // a collider's own object (static colliders and triggers)
    const Rigidbody* owner = nullptr;  // colliders of one rigidbody never pair with each other
    uint32_t layerBits = 0;            // layers of the solid shapes it holds
};

// A collider's shape in world units, for the exact query tests.
struct ShapeDims {
    ColliderShape type = ColliderShape::Box;
    glm::vec3 halfExtents{0};  // box
    float radius = 0;          // sphere, capsule
    float halfSegment = 0;     // capsule: half the length of the segment between the cap centres
    int axis = 1;              // capsule
};

struct ColliderState {
    WorldImpl* world = nullptr;
    Collider* collider = nullptr;
    Transform* transform = nullptr;  // the collider's, fixed for its life
    GameObject* gameObject = nullptr;
    uint64_t id = 0;
    size_t index = 0;  // in WorldImpl::colliders
    std::unique_ptr<btCollisionShape> shape;
    ShapeDims dims;
    glm::vec3 scale{1};  // world scale the shape was built for
    bool trigger = false;
    int layer = 0;
    uint64_t version = 0;  // transform version last synced
    bool poseDirty = true;
    bool placementDirty = true;  // attachment or trigger flag may have changed
    bool shapeDirty = true;      // size, radius... changed
    Rigidbody* attached = nullptr;
    std::vector<Transform*> chain;  // ancestors up to the attached rigidbody's object (or the root)
    // Placed either as a child of a body or as an object of its own.
    BodyState* body = nullptr;
    int childIndex = -1;  // -1: the body uses this shape directly
    btTransform local = btTransform::getIdentity();
    std::unique_ptr<btCollisionObject> obj;
    bool objIsRigid = false;
    // A static object of its own kept out of Bullet's broadphase while nothing that moves is near it.
    bool parked = false;
    int live = -1;         // in WorldImpl::live (not parked, nor a child of a parked body), or -1
    int parkable = -1;     // in WorldImpl::statics, or -1
    bool touched = false;  // waiting for the index of statics to look at it again
    ObjRec rec;
};

struct BodyState {
    WorldImpl* world = nullptr;
    Rigidbody* rb = nullptr;
    Transform* transform = nullptr;
    uint64_t id = 0;
    size_t index = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;  // several children or an offset child
    std::vector<ColliderState*> children;       // solid colliders, in child order
    std::vector<ColliderState*> triggers;       // trigger colliders that follow this body
    BodyMode mode = BodyMode::Dynamic;
    ObjRec rec;
    uint64_t version = 0;
    bool dirty = true;  // children changed: rebuild the shape
    bool inWorld = false;
    // A frozen body kept out of Bullet's broadphase while nothing that moves is near it (not in the world).
    bool parked = false;
    int live = -1;           // in WorldImpl::liveBodies (not parked), or -1
    int parkable = -1;       // in WorldImpl::statics, or -1
    bool wakeAsked = false;  // moved by code while parked: enters at the next sync
    bool touched = false;    // waiting for the index of statics to look at it again
    btVector3 lastInertia{0, 0, 0};
    bool hasInertia = false;
    // Waiting for the next step.
    glm::vec3 force{0}, acceleration{0}, impulse{0}, velocityChange{0};
    glm::vec3 torque{0}, angularAcceleration{0}, angularImpulse{0}, angularVelocityChange{0};
    bool pendingForces = false;
    bool hasMovePosition = false, hasMoveRotation = false;
    glm::vec3 movePosition{0};
    glm::quat moveRotation{1, 0, 0, 0};
    bool movedByCode = false;
    btTransform beforeStep = btTransform::getIdentity();
    glm::vec3 velocityBefore{0};  // as the step found it: the speed at which contacts of the step met
};

// One collider pair in touch after a step; a < b by creation id.
struct ContactData {
    glm::vec3 point{0};
    glm::vec3 normal{0};  // towards a
    float separation = 0;
    float impulse = 0;
};
// Up to four points a pair: held in place, so a step's contacts cost no allocation.
struct ContactPoints {
    static constexpr int kMax = 4;
    std::array<ContactData, kMax> at;
    int count = 0;
    void Add(const ContactData& d) {
        if (count < kMax) at[size_t(count++)] = d;
    }
};
struct Contact {
    uint64_t idA = 0, idB = 0;
    ColliderState* a = nullptr;
    ColliderState* b = nullptr;
    bool trigger = false;
    ContactPoints points;
};
// A contact's change as delivered: weak references taken before any callback runs, since a callback may
// switch off or destroy either side.
struct ContactEvent {
    bool trigger = false;
    Ref<Collider> a, b;
    Ref<Rigidbody> rbA, rbB;
    glm::vec3 velA{0}, velB{0};
    ContactPoints points;
};

class PairFilter final : public btOverlapFilterCallback {
  public:
    explicit PairFilter(const WorldImpl& w) : _w(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

  private:
    const WorldImpl& _w;
};

// A static object (a frozen body or a static collider of its own) as the parking pass sees it: its bounds
// in the frame of its transform's parent, which stay as they are while only the parent (a map) and what is
// above it move. They are computed again only when the object's own transforms change (a watcher call).
// A free place (neither body nor lone) waits in WorldImpl::freeStatics for the next one.
struct Parkable {
    BodyState* body = nullptr;
    ColliderState* lone = nullptr;
    Transform* anchor = nullptr;  // the body's or the collider's transform
    Transform* frame = nullptr;   // the anchor's parent when the bounds were taken (nullptr: the world)
    int group = -1;
    int awake = -1;  // in WorldImpl::awakeStatics, or -1
    bool stale = false;
    btVector3 min{0, 0, 0}, max{0, 0, 0};  // in the frame
};

// An axis-aligned box (in world space unless said otherwise).
struct Box {
    btVector3 min, max;
};

// The static objects that share a frame, sorted along its z (a level's track) for a window query.
struct StaticGroup {
    Transform* frame = nullptr;
    // A static's index into WorldImpl::statics with its min z in the frame, by that z. One taken out of a
    // sorted group leaves a hole (-1) where it was, found by its z: a wall breaking on a long level costs
    // the same as on a short one. The holes go once they are half the list, or before it is sorted again.
    struct Entry {
        float z;
        int i;
    };
    std::vector<Entry> byZ;
    size_t holes = 0;
    float longest = 0;  // the longest extent along z, for the window's lower end
    bool sorted = false;
    bool empty() const { return byZ.size() == holes; }
    void Compact();
    std::vector<Box> wake, keep;  // this step's reach in the frame: to wake, and to stay awake
};

struct WorldImpl final : ATransformWatcher {
    explicit WorldImpl(PhysicsWorld& owner, Engine& engine);
    ~WorldImpl();

    PhysicsWorld& owner;
    Engine& engine;
    // Bullet's pools are carved up and written through when the world is made; its defaults (4096 contact
    // manifolds and collision algorithms, 4.4 MB) are resident from the first frame. A pool that runs out
    // hands out heap memory instead, so these bound only the memory, not the contacts.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 1024;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
        return info;
    }
    btDefaultCollisionConfiguration config{PoolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter{*this};
    btCompoundShape noShape{false, 0};  // the shape of every body with no collider: it touches nothing

    std::vector<std::unique_ptr<ColliderState>> colliders;
    std::vector<std::unique_ptr<BodyState>> bodies;
    std::array<uint32_t, 32> matrix;  // bit j of row i: layers i and j collide
    bool structureDirty = false;
    glm::vec3 gravity{0, -9.81f, 0};
    float dampingDt = 0.02f;
    std::vector<Contact> contacts;  // after the last step, sorted by (idA, idB)
    // Storage the contact pass reuses step after step (taken while in use, so a step run from a callback
    // finds them empty and allocates its own).
    struct ContactScratch {
        std::vector<Contact> now;
        std::vector<ContactEvent> exits, enters, stays;
        std::vector<Ref<Behaviour>> receivers;
        std::vector<ContactPoint> points;
    } scratch;
    // Parking (reach.cpp): statics far from every moving object stay out of the broadphase.
    std::vector<Parkable> statics;
    std::vector<StaticGroup> groups;
    std::unordered_map<const Transform*, int> groupOf;
    std::unordered_map<const Transform*, std::vector<int>> watched;  // transform -> statics it places
    std::vector<int> staleStatics, awakeStatics, freeStatics;
    // Bodies and colliders whose place in the index may have changed (added, released, attached...).
    std::vector<BodyState*> touchedBodies;
    std::vector<ColliderState*> touchedColliders;
    void Touch(BodyState* b);
    void Touch(ColliderState* s);
    std::vector<ColliderState*> movingLones;  // triggers riding on moving bodies
    std::vector<Box> reach;                   // around the moving objects at the last full sync
    bool staticsDirty = true;
    // What a step looks at: colliders and bodies that are not parked; parked ones cost nothing per step.
    std::vector<ColliderState*> live;
    std::vector<BodyState*> liveBodies;
    std::vector<BodyState*> wakeAsked;      // parked bodies moved by code
    std::vector<BodyState*> pendingBodies;  // bodies with forces waiting for the step
    void QueueForces(BodyState* b);
    void AskWake(BodyState* b);
    void SetLive(ColliderState* s, bool on);
    void SetLive(BodyState* b, bool on);
    void RebuildLive();
    void OnLocalChange(Transform& t) override;
    void ProcessStale();

    bool LayersCollide(uint32_t bitsA, uint32_t bitsB) const;

    // Components.
    void AddCollider(Collider* c);
    void RemoveCollider(ColliderState* s);
    void ColliderChanged(ColliderState* s, bool shape, bool placement);
    void AddBody(Rigidbody* rb);
    void RemoveBody(BodyState* b);
    // Mode, mass, gravity, damping or constraints changed on the rigidbody.
    void BodyChanged(BodyState* b);

    // The step. A query's sync passes the query's bounds: statics parked there join the broadphase.
    void Sync(bool forStep, const Box* query = nullptr);
    bool inStepSync = false;  // in the sync before a step: a moving body's pairs wait for the step
    void Step(float dt);

    // Queries.
    std::vector<Collider*> Overlap(const btVector3& aabbMin, const btVector3& aabbMax, uint32_t layerMask,
                                   bool includeTriggers, const QueryShape& q);
    btTransform WorldPose(const ColliderState* s) const;
    static ColliderState* ColliderAt(const ObjRec* rec, int index);
    static bool Registered(const Collider* c) { return c->_state != nullptr; }
    static ColliderState* StateOf(const Collider* c) { return c->_state; }
    static BodyState* StateOf(const Rigidbody* rb) { return rb->_state; }
    void IgnoreLayers(int a, int b, bool ignore);

    // Objects in Bullet's broadphase.
    size_t activeObjects() const { return size_t(world.getNumCollisionObjects()); }
    // True for a collider of its own that Bullet holds as static (not riding on a moving body).
    static bool StaticLone(const ColliderState* s);

  private:
    void SyncAll(bool forStep, const Box* query);
    void UpdateParking(bool forStep, const Box* query);
    void RebuildStatics();
    void ApplyTouched();
    int Track(BodyState* b, ColliderState* s);
    void Untrack(int i);
    void Place(StaticGroup& g, int i);
    void Unplace(StaticGroup& g, int i, float z);  // out of the group, where it was placed at min z `z`
    bool bulk = false;  // many statics placed at once: groups are sorted at their next window
    void Bounds(Parkable& p);
    void WakeNear(StaticGroup& g, const Box& local, bool forStep);
    void Wake(Parkable& p, bool forStep);
    void Park(Parkable& p);
    void Restructure();
    void ResolveAttachment(ColliderState* s);
    bool ChainMatches(const ColliderState* s) const;
    void Detach(ColliderState* s);
    void Attach(ColliderState* s, BodyState* b);
    void Rebuild(BodyState* b);
    void ApplyMode(BodyState* b);
    void AddToWorld(BodyState* b);
    void AddLone(ColliderState* s);
    void RemoveLone(ColliderState* s);
    void MakeShape(ColliderState* s, const glm::vec3& scale);
    // A step's sync (forStep) leaves the boxes of active objects to the step.
    void ReplaceShape(ColliderState* s, const glm::vec3& scale, bool forStep);
    void UpdateInertia(BodyState* b);
    void SyncBody(BodyState* b, bool forStep);
    void SyncLone(ColliderState* s, bool forStep);
    void Teleport(btCollisionObject* o, const btTransform& t, bool forStep);
    void RefreshAabb(btCollisionObject* o, bool forStep);
    void WriteBack(BodyState* b);
    void ApplyPending(BodyState* b, float dt);
    void ClampAngular(BodyState* b);
    void LayerChanged(ColliderState* s);
    void Refilter(btCollisionObject* o);
    void RefilterLayers(uint32_t mask);
    void AddPairsFor(btCollisionObject* o);
    void DropContacts(const ColliderState* s);
    void CollectContacts(std::vector<Contact>& out);
    void Deliver(std::vector<Contact>& now);
};

// Group and mask of an object in the broadphase.
struct Filtering {
    int group;
    int mask;
};
Filtering FilterFor(BodyMode mode);
Filtering StaticFiltering();

// The shape of a query in world space.
struct QueryShape {
    ShapeDims dims;
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
};
// Exact overlap of a query (box or sphere) with a collider's shape at a world pose; touching counts.
bool Overlaps(const QueryShape& q, const ShapeDims& d, const btTransform& pose);
// Where a collider's shape is in the world (its transform with its centre offset).
btTransform ShapePoseInWorld(const Collider* c);
// The scaled dimensions of a collider at a world scale.
ShapeDims DimsFor(const Collider& c, const glm::vec3& absScale);

}  // namespace platform::physics_detail
