// Physics: one full fixed step of the engine (sync, Bullet step, write-back, callbacks) against the raw
// Bullet step of the same bodies moved the same way, and the cost of a box query.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "figures.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"

using namespace platform;

namespace {

// Both scenes are laid out and moved by these constants, so a change here alters both sides alike.
// A step moves the map 20 * 0.02 = 0.4 units, and kLoop is 50 * 2 = 100 units, so one loop takes
// about 250 steps.
constexpr int kColumns = 10, kRows = 50;  // 500 obstacles
constexpr float kDx = 2.5f, kDz = 2.f;
constexpr float kSpeed = 20.f, kDt = 0.02f, kLoop = kRows * kDz;

// Columns are centred on x = 0: column 0 lies at -4.5 * 2.5 = -11.25 and column 9 at 11.25. Index
// 499 is column 9, row 49, so z = 98. Only columns 4 and 5, at x = -1.25 and 1.25, reach the
// two-unit-wide mecha at the origin.
glm::vec3 ObstaclePos(int i) {
    int c = i % kColumns, r = i / kColumns;
    return {(c - (kColumns - 1) * 0.5f) * kDx, 0.5f, r * kDz};
}

// Scrolls the map towards the mecha every fixed step and loops it, as a level does.
class MapScroll : public Behaviour {
  public:
    void FixedUpdate() override {
        glm::vec3 p = transform()->localPosition();
        p.z -= kSpeed * Time::fixedDeltaTime();
        // Adding the loop length keeps the overshoot, where a reset to 0 would lose it and make
        // the step at the seam uneven.
        if (p.z < -kLoop) p.z += kLoop;
        transform()->SetLocalPosition(p);
    }
};

// Enter and stay both count, so a lasting contact adds a hit again and again, as RawScene::Step
// does with its manifolds.
class HitCounter : public Behaviour {
  public:
    int hits = 0;
    void OnCollisionEnter(const Collision&) override { ++hits; }
    void OnCollisionStay(const Collision&) override { ++hits; }
};

struct EngineScene {
    Engine engine;
    GameObject* map = nullptr;
    HitCounter* counter = nullptr;
    EngineScene() {
        map = GameObject::Create("map");
        map->AddComponent<MapScroll>();
        for (int i = 0; i < kColumns * kRows; ++i) {
            GameObject* o = GameObject::Create("obstacle", map->transform());
            o->SetLayer(11);
            o->transform()->SetLocalPosition(ObstaclePos(i));
            o->AddComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeAll);
            o->AddComponent<BoxCollider>();
        }
        GameObject* mecha = GameObject::Create("mecha");
        mecha->SetLayer(9);
        mecha->transform()->SetPosition({0, 1, 0});
        mecha->AddComponent<Rigidbody>()->SetIsKinematic(true);
        // This is the full size; the raw scene's box of half extents 1 is the same cube.
        mecha->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
        counter = mecha->AddComponent<HitCounter>();
        engine.RunFrames(10, kDt);
    }
};

// The same bodies built directly on Bullet: static boxes moved under a scrolling parent, a kinematic box.
// Far boxes are handled as the engine handles them, in the least work that takes: a box joins the
// broadphase when it comes within 2 m of the mecha's box (found by row, from the map's offset) and leaves
// beyond 6 m, and only the boxes in the broadphase are moved with the map.
struct RawScene {
    static constexpr float kWake = 2, kPark = 6;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape mechaBox{btVector3(1, 1, 1)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btVector3> local;
    std::unique_ptr<btRigidBody> mecha;
    std::vector<bool> in;
    std::vector<size_t> awake;
    float mapZ = 0;
    int hits = 0;

    RawScene() {
        world.setForceUpdateAllAabbs(false);
        for (int i = 0; i < kColumns * kRows; ++i) {
            glm::vec3 p = ObstaclePos(i);
            local.emplace_back(p.x, p.y, p.z);
            auto b =
                std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &box));
            b->setWorldTransform(btTransform(btQuaternion::getIdentity(), local.back()));
            bodies.push_back(std::move(b));
            in.push_back(false);
        }
        mecha =
            std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &mechaBox));
        mecha->setCollisionFlags(mecha->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        mecha->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 1, 0)));
        world.addRigidBody(mecha.get(), btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
        mecha->setActivationState(DISABLE_DEACTIVATION);
        for (int i = 0; i < 10; ++i) Step();
    }
    void Step() {
        mapZ -= kSpeed * kDt;
        if (mapZ < -kLoop) mapZ += kLoop;
        btTransform parent(btQuaternion::getIdentity(), btVector3(0, 0, mapZ));
        // The mecha's box (at (0, 1, 0), half size 1), in the map's frame.
        auto near = [&](size_t i, float margin) {
            btVector3 d = local[i] + btVector3(0, 0, mapZ) - btVector3(0, 1, 0);
            float reach = 1 + 0.5f + margin;
            return std::abs(d.x()) <= reach && std::abs(d.y()) <= reach && std::abs(d.z()) <= reach;
        };
        for (size_t k = 0; k < awake.size();) {
            size_t i = awake[k];
            if (near(i, kPark)) {
                ++k;
                continue;
            }
            world.removeRigidBody(bodies[i].get());
            in[i] = false;
            awake[k] = awake.back();
            awake.pop_back();
        }
        int first = std::max(0, int(std::floor((-mapZ - 1.5f - kWake) / kDz)));
        int last = std::min(kRows - 1, int(std::ceil((-mapZ + 1.5f + kWake) / kDz)));
        for (int r = first; r <= last; ++r)
            for (int c = 0; c < kColumns; ++c) {
                size_t i = size_t(r * kColumns + c);
                if (in[i] || !near(i, kWake)) continue;
                world.addRigidBody(bodies[i].get(), btBroadphaseProxy::StaticFilter,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
                in[i] = true;
                awake.push_back(i);
            }
        for (size_t i : awake) {
            btTransform t = parent * btTransform(btQuaternion::getIdentity(), local[i]);
            bodies[i]->setWorldTransform(t);
            bodies[i]->setInterpolationWorldTransform(t);
            world.updateSingleAabb(bodies[i].get());
        }
        world.stepSimulation(kDt, 0, kDt);
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int j = 0; j < m->getNumContacts(); ++j)
                if (m->getContactPoint(j).getDistance() <= 0.01f) {
                    ++hits;
                    break;
                }
        }
    }
    ~RawScene() {
        world.removeRigidBody(mecha.get());
        for (size_t i : awake) world.removeRigidBody(bodies[i].get());
    }
};

// The engine's full step against the raw one, in alternating blocks.
// The engine's side is the map's scroll (its FixedUpdate) and the physics step, as the raw side does; the
// rest of an engine frame (input, tweens, UI) is not physics.
void FixedStepVsRaw(benchmark::State& state) {
    EngineScene scene;
    RawScene raw;
    auto* scroll = scene.map->GetComponent<MapScroll>();
    PhysicsWorld& world = scene.engine.System<PhysicsWorld>();
    figures::Interleave(
        state, 50,
        [&] {
            scroll->FixedUpdate();
            world.Step(kDt);
        },
        [&] { raw.Step(); });
    if (scene.counter->hits == 0 || raw.hits == 0) state.SkipWithError("the mecha met no obstacle");
}

void OverlapBoxQuery(benchmark::State& state) {
    EngineScene scene;
    // The warm-up has scrolled the map, so it is put back at the start; the frame after it lets
    // physics take up the new poses before the query.
    scene.map->transform()->SetLocalPosition({0, 0, 0});
    scene.engine.Frame(kDt);
    size_t found = 0;
    for (auto _ : state) {
        // The box spans x -12.5 to 12.5, y 0 to 15 and z 0 to 40. That takes in all ten columns
        // and about 21 rows, some 210 obstacles, well above the limit of 100 below. 2048 is 1 <<
        // 11, the bit of the obstacles' layer.
        auto hits = Physics::OverlapBox({0, 7.5f, 20}, {12.5f, 7.5f, 20}, glm::quat(1, 0, 0, 0), 2048);
        found = hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    if (found < 100) state.SkipWithError("the box found too few obstacles");
}

}  // namespace

BENCHMARK(FixedStepVsRaw)->Name("ratio/fixed_step_vs_raw_bullet");
BENCHMARK(OverlapBoxQuery)->Name("metric/overlap_box_us/us")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
