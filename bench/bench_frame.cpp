// One headless frame of play on the busiest level (logic, physics, tweens, animators, particles; no
// rendering), and the raw Bullet step of the same bodies moved the same way.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "core/game.h"
#include "levels/map.h"
#include "levels/resourcesmanager.h"
#include "pilot/mecha.h"
#include "pilot/player.h"
#include "platform/core/core.h"
#include "platform/data/playerprefs.h"
#include "platform/data/prefab.h"
#include "platform/data/resources.h"
#include "platform/physics/physics.h"

using namespace platform;
using namespace Varnholt;

namespace {

constexpr float kDt = 0.02f;  // one fixed step a frame
// The map with the most obstacles of the five.
constexpr const char* kBusiest = "Maps/Map3";

// The game on a headless engine, playing the busiest level; a level that ends is built again.
struct Level {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench-frame-" + std::to_string(getpid()));
    std::unique_ptr<Engine> engine;
    PrefabRef map = Resources::Load<Prefab>(kBusiest);

    Level() {
        PlayerPrefs::Open(dir);
        engine = std::make_unique<Engine>();
        Random::InitState(1);
        LoadScene("Scenes/Main");
        Restart();
    }
    ~Level() {
        engine.reset();
        PlayerPrefs::Close();
        std::filesystem::remove_all(dir);
    }
    Game* game() const { return VHBehaviour::GAME.get(); }
    bool playing() const { return game() && game()->state() == Game::States::Playing; }
    void Restart() {
        VHBehaviour::RESOURCESMANAGER->SetMapLast(map);
        for (int i = 0; i < 5 && (!game() || game()->state() == Game::States::None); ++i) engine->Frame(kDt);
        if (game()->state() == Game::States::Home)
            game()->Reset();
        else
            game()->SetState(Game::States::Home);
        engine->RunFrames(3, kDt);
        game()->SetState(Game::States::Playing);
        engine->RunFrames(5, kDt);
    }
};

void Frame(benchmark::State& state) {
    Level level;
    int restarts = 0;
    for (auto _ : state) {
        level.engine->Frame(kDt);
        if (!level.playing()) {
            state.PauseTiming();
            level.Restart();
            ++restarts;
            state.ResumeTiming();
        }
    }
    state.counters["restarts"] = restarts;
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

    explicit RawLevel(Level& level) {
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

void RawStep(benchmark::State& state) {
    Level level;
    RawLevel raw(level);
    for (auto _ : state) raw.Step();
    if (raw.contacts == 0)
        state.SkipWithError("nothing touched: the pilot should stand on the cockpit floor");
    state.counters["bodies"] = double(raw.objects.size());
}

}  // namespace

BENCHMARK(Frame)->Name("metric/frame_logic_physics_ms/ms")->Unit(benchmark::kMillisecond);
BENCHMARK(Frame)->Name("ratio/frame_vs_raw_physics/num")->Unit(benchmark::kMicrosecond);
BENCHMARK(RawStep)->Name("ratio/frame_vs_raw_physics/den")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
