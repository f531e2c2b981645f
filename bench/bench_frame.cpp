// Whole game frames on the busiest level with the bot steering (logic, physics, tweens, animators,
// particles; no rendering); the cost of obstacles beside the path, 10 000 against 1 000; building such a
// level; and the engine's physics step against the raw Bullet step of the same bodies moved the same way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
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
    Level level(Resources::Load<Prefab>(benchlevel::BusiestMap()));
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

// One level holds all 10 000 obstacles; for the 1 000 side, the other 9 000 are taken off the map and
// switched off (untimed), so each side plays the same stretch of the same level.
void Obstacles10kVs1k(benchmark::State& state) {
    Level level(benchlevel::MapWithObstacles(10000, 1000));
    auto more = [&]() -> GameObject* {
        Transform* t = level.game()->map()->transform()->Find("BesideMore");
        return t ? t->gameObject() : nullptr;
    };
    GameObject* parked = GameObject::Create("Parked");
    auto between = [&](bool tenThousand) {
        if (!level.playing()) {
            level.Restart();
            for (Transform* c : parked->transform()->children()) Destroy(c->gameObject());
            level.engine->Frame(kDt);
        }
        Map* map = level.game()->map();
        GameObject* extra = more();
        if (!extra) {
            for (Transform* c : parked->transform()->children()) extra = c->gameObject();
            if (!extra) return;
        }
        if (tenThousand) {
            extra->transform()->SetParent(map->transform(), false);
            extra->SetActive(true);
        } else {
            extra->SetActive(false);
            extra->transform()->SetParent(parked->transform(), false);
        }
        Physics::SyncTransforms();
        level.engine->Frame(kDt);  // the first frame after the switch is not counted
    };
    figures::Interleave(
        state, 25, [&] { return level.Frame(); }, [&] { return level.Frame(); }, between);
    state.counters["restarts"] = level.restarts;
}

// A level with 10 000 obstacles beside the path, from its template to ready to step.
void LevelBuild10k(benchmark::State& state) {
    PrefabRef map = benchlevel::MapWithObstacles(10000, 10000);
    Engine engine;
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        GameObject* copy = Instantiate(map);
        Physics::SyncTransforms();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        engine.scene().DestroyImmediate(copy);
        engine.Frame(kDt);
        state.ResumeTiming();
    }
    state.counters["value"] = figures::Median(ms);
}

// The bodies the physics world holds while the level plays, rebuilt directly on Bullet: the obstacles and
// triggers under the map as static objects moved with it, the mecha as a kinematic compound, the pilot as
// a dynamic capsule standing in the cockpit.
struct RawLevel {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::pair<btCollisionObject*, btTransform>> onMap;  // with their pose relative to the map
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

    explicit RawLevel(benchlevel::Level& level) {
        world.setForceUpdateAllAabbs(false);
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
                // The pilot: gravity, no turning.
                btCollisionShape* shape = ShapeOf(c);
                btVector3 inertia(0, 0, 0);
                auto body = std::make_unique<btRigidBody>(
                    btRigidBody::btRigidBodyConstructionInfo(rb->mass(), nullptr, shape, inertia));
                body->setWorldTransform(PoseOf(c));
                body->setAngularFactor(0);
                body->setActivationState(DISABLE_DEACTIVATION);
                world.addRigidBody(body.get());
                objects.push_back(std::move(body));
                continue;
            }
            auto obj = std::make_unique<btCollisionObject>();
            obj->setCollisionShape(ShapeOf(c));
            obj->setWorldTransform(PoseOf(c));
            if (c->isTrigger())
                obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
            world.addCollisionObject(obj.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            if (underMap) onMap.emplace_back(obj.get(), mapPose.inverse() * obj->getWorldTransform());
            objects.push_back(std::move(obj));
        }
        auto mechaBody =
            std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, mechaShape));
        mechaBody->setCollisionFlags(mechaBody->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        mechaBody->setWorldTransform(mechaPose);
        mechaBody->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(mechaBody.get(), btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
        objects.push_back(std::move(mechaBody));
        mapY = map->transform()->position().y;
        startZ = mapZ;
    }
    ~RawLevel() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    void Step() {
        mapZ -= speed * kDt;
        if (mapZ < startZ - 200) mapZ = startZ;  // the length of the level, then round again
        btTransform mapPose(btQuaternion::getIdentity(), btVector3(0, mapY, mapZ));
        for (auto& [obj, local] : onMap) {
            btTransform t = mapPose * local;
            obj->setWorldTransform(t);
            obj->setInterpolationWorldTransform(t);
            world.updateSingleAabb(obj);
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
    Level level;
    RawLevel raw(level);
    Transform* map = level.game()->map()->transform();
    float startZ = map->position().z, speed = raw.speed;
    PhysicsWorld& world = level.engine->System<PhysicsWorld>();
    auto step = [&] {
        map->Translate({0, 0, -speed * kDt}, Space::World);
        if (map->position().z < startZ - 200)
            map->SetPosition({map->position().x, map->position().y, startZ});
        world.Step(kDt);
    };
    figures::Interleave(state, 50, step, [&] { raw.Step(); });
    if (raw.contacts == 0)
        state.SkipWithError("nothing touched: the pilot should stand on the cockpit floor");
    state.counters["bodies"] = double(raw.objects.size());
}

}  // namespace

BENCHMARK(FrameLogicPhysics)->Name("metric/frame_logic_physics_ms/ms")->Unit(benchmark::kMillisecond);
BENCHMARK(FrameLogicPhysicsBoss)
    ->Name("metric/frame_logic_physics_ms_boss/ms")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PhysicsStepVsRaw)->Name("ratio/physics_step_vs_raw_bullet");
BENCHMARK(Obstacles10kVs1k)->Name("ratio/obstacles_10k_vs_1k")->MinTime(2);
BENCHMARK(LevelBuild10k)->Name("metric/level_build_ms_10k/ms")->Iterations(5);

BENCHMARK_MAIN();
