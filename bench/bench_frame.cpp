// Whole game frames on the busiest level with the bot steering (logic, physics, tweens, animators,
// particles; no rendering); the cost of obstacles beside the path, 10 000 against 1 000; building such a
// level; and the engine's physics step against the raw Bullet step of the same bodies moved the same way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "figures.h"
#include "hazards/boss.h"
#include "level.h"
#include "platform/physics/physics.h"

using namespace platform;
using namespace Varnholt;
using benchlevel::kDt;
using benchlevel::Level;

namespace {

// On the busiest of all maps (Map19 today: walls, spawners and rocks).
void FrameLogicPhysics(benchmark::State& state) {
    std::string busiest = benchlevel::BusiestMap();
    state.SetLabel(busiest);
    Level level(Resources::Load<Prefab>(busiest));
    for (auto _ : state) {
        level.Frame();
        if (!level.playing()) {
            state.PauseTiming();
            level.Restart();
            state.ResumeTiming();
        }
    }
    state.counters["restarts"] = level.restarts;
}

// The busiest boss map (the turning boss, attacking every 2.5 s) with the bot fighting it; the boss is
// given life enough never to die, so every frame is one of the fight: attacks, waves, earthquakes, bullets.
void FrameLogicPhysicsBoss(benchmark::State& state) {
    state.SetLabel("Maps/Bosses/Boss1");
    Level level(Resources::Load<Prefab>("Maps/Bosses/Boss1"));
    auto immortal = [&] {
        Map* map = level.game()->map();
        if (Boss* boss = map ? map->GetComponentInChildren<Boss>() : nullptr) boss->life = 1e9f;
    };
    immortal();
    for (auto _ : state) {
        level.Frame();
        if (!level.playing()) {
            state.PauseTiming();
            level.Restart();
            immortal();
            state.ResumeTiming();
        }
    }
    state.counters["restarts"] = level.restarts;
}

// Frames of a level with 10 000 obstacles beside the path against frames of one with 1 000, each level
// built on its own from its template: between blocks the level is built again from the other template
// (untimed, with its first frames), so each side plays the same stretch of its own level. The mecha runs
// straight on: the extra obstacles stand beside the path, and the bot's scan of every collider each
// frame would measure the bot's cache misses, not the game's frame.
void Obstacles10kVs1k(benchmark::State& state) {
    PrefabRef many = benchlevel::MapWithObstacles(10000, 10000),
              few = benchlevel::MapWithObstacles(1000, 1000);
    Level level(few);
    level.steer = false;
    auto between = [&](bool tenThousand) {
        level.map = tenThousand ? many : few;
        level.Restart();
        level.engine->RunFrames(10, kDt);  // the first frames after a build are not counted
    };
    figures::Interleave(
        state, 50, [&] { return level.Frame(); }, [&] { return level.Frame(); }, between);
    state.counters["restarts"] = level.restarts;
}

// A drawn frame (logic, physics and the draw submission, offscreen) 40 m before the end of a level with
// 10 000 obstacles beside the path against the same frame on a level with 1 000: the mecha has passed
// nearly all of them and the stretch ahead (the last 40 m and the finish) is the same on both, so only what
// was passed differs. Between blocks the level is built again from the other template and its map brought
// on in one move to that place (untimed, with its first frames there): every obstacle it passed is built,
// as the run there would have built them.
void ObstaclesEnd10kVs1k(benchmark::State& state) {
    PrefabRef many = benchlevel::LongMapWithObstacles(10000), few = benchlevel::LongMapWithObstacles(1000);
    Level level(few, true);
    if (!level.window) return state.SkipWithError("no offscreen window");
    level.steer = false;
    auto between = [&](bool tenThousand) {
        level.map = tenThousand ? many : few;
        level.Restart();
        Transform* map = level.game()->map()->transform();
        float passed = -map->position().z;  // the map's z at the mecha (the world's z = 0)
        map->Translate({0, 0, -(benchlevel::ObstaclesEnd(tenThousand ? 10000 : 1000) - 40.f - passed)},
                       Space::World);
        level.engine->RunFrames(10, kDt);
    };
    int ended = 0;
    auto frame = [&] {
        level.Frame();
        if (!level.playing()) ++ended;
    };
    figures::Interleave(state, 50, frame, frame, between);
    if (ended) state.SkipWithError("the level ended while measured: the frames were not all of play");
    state.counters["drawn"] = double(level.engine->System<Renderer>().stats().instances);
}

// Building a level from its template to ready to step, on this thread's CPU clock, in the game's scene
// (under the game's object, as the game builds its levels), then taking it down again (untimed).
double BuildMs(Level& level, const PrefabRef& map) {
    double t0 = figures::ThreadCpuNs();
    GameObject* copy = Instantiate(map, level.game()->transform());
    Physics::SyncTransforms();
    double ms = (figures::ThreadCpuNs() - t0) / 1e6;
    level.engine->scene().DestroyImmediate(copy);
    level.engine->Frame(kDt);
    return ms;
}

// A level with 10 000 obstacles beside the path.
void LevelBuild10k(benchmark::State& state) {
    PrefabRef map = benchlevel::MapWithObstacles(10000, 10000);
    Level level;
    std::vector<double> ms;
    for (auto _ : state) ms.push_back(BuildMs(level, map));
    state.counters["value"] = figures::Median(ms);
}

// Building it against building the one with 1 000, in turns: the cost of a build grows with its obstacles,
// no faster.
void LevelBuild10kVs1k(benchmark::State& state) {
    PrefabRef many = benchlevel::MapWithObstacles(10000, 10000),
              few = benchlevel::MapWithObstacles(1000, 1000);
    Level level;
    std::vector<double> tenK, oneK;
    for (auto _ : state) {
        tenK.push_back(BuildMs(level, many));
        oneK.push_back(BuildMs(level, few));
    }
    state.counters["value"] = figures::Median(tenK) / figures::Median(oneK);
    state.counters["ms_10k"] = figures::Median(tenK);
    state.counters["ms_1k"] = figures::Median(oneK);
}

// The bodies the physics world holds while the level plays, rebuilt directly on Bullet: the obstacles and
// triggers under the map as static objects moved with it, the mecha as a kinematic compound, the pilot as
// a dynamic capsule standing in the cockpit. Far static objects are handled as the engine handles them, in
// the least work that takes: each static object's box is kept in the map's frame, sorted along the track;
// every step the boxes around the moving bodies (grown by a step's sweep and 2 m) are taken into the map's
// frame, the statics they reach join the broadphase, those more than 6 m from them leave it, and only those
// in the broadphase are moved with the map.
struct RawLevel {
    static constexpr float kWake = 2, kPark = 6;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // As in the engine, the colliders of one rigidbody (the mecha's triggers and its compound) never pair.
    struct SameOwner : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
            if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
                !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
                return false;
            int oa = static_cast<btCollisionObject*>(a->m_clientObject)->getUserIndex2();
            int ob = static_cast<btCollisionObject*>(b->m_clientObject)->getUserIndex2();
            return oa == -1 || oa != ob;
        }
    } sameOwner;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    struct Static {
        btCollisionObject* obj;
        btTransform local;   // relative to the map (or the world, off the map)
        btVector3 min, max;  // its box in that frame
        bool onMap, in = false;
    };
    // Under the map, and off it (still in the world's frame); each by min z.
    std::vector<Static> onMap, offMap;
    std::vector<Static*> awake;  // in the broadphase
    float longest = 0;           // the longest static along z, for the window's lower end
    std::vector<btCollisionObject*> moving;
    std::vector<std::pair<btCollisionObject*, btTransform>> carried;  // kinematic ones under the map
    std::vector<btRigidBody*> riding;                                 // dynamic ones under the map
    struct Box {
        btVector3 min, max;
    };
    std::vector<Box> boxes;
    float mapZ = 0, speed = 4, mapY = 0, startZ = 0;
    size_t contacts = 0;

    static btVector3 Bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
    static btQuaternion Bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }

    btCollisionShape* ShapeOf(const Collider* c) {
        glm::vec3 s = c->transform()->lossyScale();
        std::unique_ptr<btCollisionShape> shape;
        if (auto* b = dynamic_cast<const BoxCollider*>(c)) {
            shape = std::make_unique<btBoxShape>(Bt(b->size() * s * 0.5f));
        } else if (auto* sp = dynamic_cast<const SphereCollider*>(c)) {
            shape = std::make_unique<btSphereShape>(sp->radius() * std::max(s.x, std::max(s.y, s.z)));
        } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(c)) {
            shape = std::make_unique<btCapsuleShape>(cap->radius() * s.x,
                                                     cap->height() * s.y - 2 * cap->radius() * s.x);
        }
        shapes.push_back(std::move(shape));
        return shapes.back().get();
    }
    static btTransform PoseOf(const Collider* c) {
        const Transform* t = c->transform();
        glm::vec3 centre = t->rotation() * (c->center() * t->lossyScale());
        return btTransform(Bt(t->rotation()), Bt(t->position() + centre));
    }

    // `loopZ`: where the map starts again after 200 m, as the engine's side loops it.
    RawLevel(benchlevel::Level& level, float loopZ) {
        world.setForceUpdateAllAabbs(false);
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&sameOwner);
        Map* map = level.game()->map();
        Mecha* mecha = VHBehaviour::PLAYER->mecha();
        speed = VHBehaviour::PLAYER->speedMecha;
        mapZ = map->transform()->position().z;
        btTransform mapPose(btQuaternion::getIdentity(), btVector3(0, map->transform()->position().y, mapZ));
        auto* mechaShape = new btCompoundShape();
        shapes.emplace_back(mechaShape);
        btTransform mechaPose(btQuaternion::getIdentity(), Bt(mecha->transform()->position()));
        std::vector<Collider*> all;
        for (GameObject* root : level.engine->scene().rootGameObjects())
            for (Collider* c : root->GetComponentsInChildren<Collider>()) all.push_back(c);
        for (Collider* c : all) {
            if (!c->enabled()) continue;
            Rigidbody* rb = c->attachedRigidbody();
            bool underMap = c->transform()->IsChildOf(map->transform());
            if (rb == mecha->GetComponent<Rigidbody>() && !c->isTrigger()) {
                mechaShape->addChildShape(mechaPose.inverse() * PoseOf(c), ShapeOf(c));
                continue;
            }
            if (rb && !rb->isKinematic() && rb->constraints() != RigidbodyConstraints::FreezeAll) {
                // The pilot (gravity, no turning), and crates on the map, which the map carries each step.
                btCollisionShape* shape = ShapeOf(c);
                btVector3 inertia(0, 0, 0);
                auto body = std::make_unique<btRigidBody>(
                    btRigidBody::btRigidBodyConstructionInfo(rb->mass(), nullptr, shape, inertia));
                body->setWorldTransform(PoseOf(c));
                body->setUserIndex2(int(rb->instanceId()));
                moving.push_back(body.get());
                if (underMap) {
                    riding.push_back(body.get());
                } else {
                    body->setAngularFactor(0);
                    body->setActivationState(DISABLE_DEACTIVATION);
                }
                world.addRigidBody(body.get());
                objects.push_back(std::move(body));
                continue;
            }
            auto obj = std::make_unique<btCollisionObject>();
            obj->setUserIndex2(rb ? int(rb->instanceId()) : -1);
            obj->setCollisionShape(ShapeOf(c));
            obj->setWorldTransform(PoseOf(c));
            if (c->isTrigger())
                obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            if (rb && rb->constraints() != RigidbodyConstraints::FreezeAll) {
                // A kinematic body's collider (an item's, a spawner's), or a trigger riding on the mecha,
                // the pilot or such a body: it meets static objects and is always in the broadphase.
                obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
                obj->setActivationState(DISABLE_DEACTIVATION);
                world.addCollisionObject(obj.get(), btBroadphaseProxy::KinematicFilter,
                                         btBroadphaseProxy::AllFilter);
                moving.push_back(obj.get());
                if (underMap) carried.emplace_back(obj.get(), mapPose.inverse() * obj->getWorldTransform());
                objects.push_back(std::move(obj));
                continue;
            }
            obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
            Static st{obj.get(),
                      underMap ? mapPose.inverse() * obj->getWorldTransform() : obj->getWorldTransform(),
                      {},
                      {},
                      underMap};
            obj->getCollisionShape()->getAabb(st.local, st.min, st.max);
            longest = std::max(longest, st.max.z() - st.min.z());
            (underMap ? onMap : offMap).push_back(st);
            objects.push_back(std::move(obj));
        }
        for (auto* list : {&onMap, &offMap})
            std::sort(list->begin(), list->end(),
                      [](const Static& a, const Static& b) { return a.min.z() < b.min.z(); });
        auto mechaBody =
            std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, mechaShape));
        mechaBody->setCollisionFlags(mechaBody->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        mechaBody->setUserIndex2(int(mecha->GetComponent<Rigidbody>()->instanceId()));
        mechaBody->setWorldTransform(mechaPose);
        mechaBody->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(mechaBody.get(), btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
        moving.push_back(mechaBody.get());
        objects.push_back(std::move(mechaBody));
        // Flung obstacles (their colliders off) fly on, carried by the map.
        for (GameObject* root : level.engine->scene().rootGameObjects())
            for (Rigidbody* rb : root->GetComponentsInChildren<Rigidbody>()) {
                if (rb->isKinematic() || rb->constraints() == RigidbodyConstraints::FreezeAll) continue;
                bool solid = false;
                for (Collider* c : rb->GetComponentsInChildren<Collider>()) solid |= c->enabled();
                if (solid) continue;
                auto* empty = new btEmptyShape();
                shapes.emplace_back(empty);
                auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(
                    rb->mass(), nullptr, empty, btVector3(1, 1, 1) * (rb->mass() / 6)));
                body->setWorldTransform(
                    btTransform(Bt(rb->transform()->rotation()), Bt(rb->transform()->position())));
                body->setLinearVelocity(Bt(rb->velocity()));
                body->setAngularVelocity(Bt(rb->angularVelocity()));
                world.addRigidBody(body.get());
                if (rb->transform()->IsChildOf(map->transform())) riding.push_back(body.get());
                objects.push_back(std::move(body));
            }
        mapY = map->transform()->position().y;
        startZ = loopZ;
    }
    ~RawLevel() {
        for (auto& o : objects)
            if (o->getBroadphaseHandle()) world.removeCollisionObject(o.get());
    }

    static bool Near(const btVector3& amin, const btVector3& amax, const btVector3& bmin,
                     const btVector3& bmax, float m) {
        return amin.x() <= bmax.x() + m && amax.x() >= bmin.x() - m && amin.y() <= bmax.y() + m &&
               amax.y() >= bmin.y() - m && amin.z() <= bmax.z() + m && amax.z() >= bmin.z() - m;
    }

    void Step() {
        float before = mapZ;
        mapZ -= speed * kDt;
        if (mapZ < startZ - 200) mapZ = startZ;  // the length of the level, then round again
        btTransform mapPose(btQuaternion::getIdentity(), btVector3(0, mapY, mapZ));
        // Dynamic bodies on the map are carried by its move (and so kept awake), then simulated.
        for (btRigidBody* b : riding) {
            btTransform t = b->getWorldTransform();
            t.getOrigin() += btVector3(0, 0, mapZ - before);
            b->setWorldTransform(t);
            b->setInterpolationWorldTransform(t);
            b->activate();
            world.updateSingleAabb(b);
        }
        for (auto& [obj, local] : carried) {
            btTransform t = mapPose * local;
            obj->setWorldTransform(t);
            obj->setInterpolationWorldTransform(t);
            world.updateSingleAabb(obj);
        }
        // The moving bodies' reach: a box around each, boxes that overlap merged (the mecha and its pilot).
        boxes.clear();
        for (btCollisionObject* o : moving) {
            Box b;
            o->getCollisionShape()->getAabb(o->getWorldTransform(), b.min, b.max);
            auto* body = btRigidBody::upcast(o);
            float sweep = (body ? body->getLinearVelocity().length() * kDt : 0) + kWake;
            b.min -= btVector3(sweep, sweep, sweep);
            b.max += btVector3(sweep, sweep, sweep);
            auto into = std::find_if(boxes.begin(), boxes.end(),
                                     [&](const Box& r) { return Near(r.min, r.max, b.min, b.max, 0); });
            if (into == boxes.end()) {
                boxes.push_back(b);
            } else {
                into->min.setMin(b.min);
                into->max.setMax(b.max);
            }
        }
        btVector3 shift = mapPose.getOrigin();
        auto reach = [&](const Static& st, float margin) {
            btVector3 d = st.onMap ? shift : btVector3(0, 0, 0);
            for (const Box& r : boxes)
                if (Near(r.min - d, r.max - d, st.min, st.max, margin)) return true;
            return false;
        };
        // Leaving: those in the broadphase further than kPark.
        for (size_t i = 0; i < awake.size();) {
            Static& st = *awake[i];
            if (reach(st, kPark - kWake)) {
                ++i;
                continue;
            }
            world.removeCollisionObject(st.obj);
            st.in = false;
            awake[i] = awake.back();
            awake.pop_back();
        }
        // Joining: the window along the track in the map's frame (and the world's, for statics off the map).
        for (auto* list : {&onMap, &offMap})
            for (const Box& r : boxes) {
                float d = list == &onMap ? shift.z() : 0, lo = r.min.z() - d - longest, hi = r.max.z() - d;
                auto it = std::lower_bound(list->begin(), list->end(), lo,
                                           [](const Static& st, float z) { return st.min.z() < z; });
                for (; it != list->end() && it->min.z() <= hi; ++it) {
                    if (it->in || !reach(*it, 0)) continue;
                    btTransform t = it->onMap ? mapPose * it->local : it->local;
                    it->obj->setWorldTransform(t);
                    it->obj->setInterpolationWorldTransform(t);
                    world.addCollisionObject(it->obj, btBroadphaseProxy::StaticFilter,
                                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
                    it->in = true;
                    awake.push_back(&*it);
                }
            }
        for (Static* a : awake) {
            Static& st = *a;
            if (!st.onMap) continue;
            btTransform t = mapPose * st.local;
            st.obj->setWorldTransform(t);
            st.obj->setInterpolationWorldTransform(t);
            world.updateSingleAabb(st.obj);
        }
        world.stepSimulation(kDt, 0, kDt);
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int j = 0; j < m->getNumContacts(); ++j)
                if (m->getContactPoint(j).getDistance() <= 0) {
                    ++contacts;
                    break;
                }
        }
    }
};

// The engine's physics step (sync, Bullet, write-back, callbacks) with the map moved as the game moves
// it, against the raw Bullet step of the same bodies, in alternating blocks.
void PhysicsStepVsRaw(benchmark::State& state) {
    state.SetLabel(benchlevel::kBusiest);
    Level level;
    Transform* map = level.game()->map()->transform();
    float startZ = map->position().z, speed = VHBehaviour::PLAYER->speedMecha;
    PhysicsWorld& world = level.engine->System<PhysicsWorld>();
    auto step = [&] {
        map->Translate({0, 0, -speed * kDt}, Space::World);
        if (map->position().z < startZ - 200)
            map->SetPosition({map->position().x, map->position().y, startZ});
        world.Step(kDt);
    };
    // One round of the map first: whatever the mecha flings on the way (crates) is flying when the raw
    // side copies the bodies, so both sides hold the same ones from then on.
    for (int i = 0; i < int(200 / (speed * kDt)) + 50; ++i) step();
    RawLevel raw(level, startZ);
    figures::Interleave(state, 50, step, [&] { raw.Step(); });
    if (raw.contacts == 0)
        state.SkipWithError("nothing touched: the pilot should stand on the cockpit floor");
    state.counters["bodies"] = double(raw.objects.size());
    state.counters["broadphase"] = double(world.broadphaseCount());
}

}  // namespace

BENCHMARK(FrameLogicPhysics)->Name("metric/frame_logic_physics_ms/ms")->Unit(benchmark::kMillisecond);
BENCHMARK(FrameLogicPhysicsBoss)
    ->Name("metric/frame_logic_physics_ms_boss/ms")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PhysicsStepVsRaw)->Name("ratio/physics_step_vs_raw_bullet");
BENCHMARK(Obstacles10kVs1k)->Name("ratio/obstacles_10k_vs_1k")->Iterations(20);
BENCHMARK(ObstaclesEnd10kVs1k)->Name("ratio/obstacles_end_10k_vs_1k")->Iterations(10);
BENCHMARK(LevelBuild10k)->Name("metric/level_build_ms_10k/ms")->Iterations(5);
BENCHMARK(LevelBuild10kVs1k)->Name("ratio/level_build_10k_vs_1k")->Iterations(9);

BENCHMARK_MAIN();
