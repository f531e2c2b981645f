/*
 * Runs ParticleSystem components in a live engine and checks how many particles exist, where they
 * are and how they look after a given number of frames. Make switches off continuous emission and,
 * by default, play on awake, so a test turns on just the source it needs: a rate, bursts or a
 * direct Emit. Play starts the system's clock and Frames advances it; results are read through
 * particleCount or a copy taken with Live. Expected counts follow from rate, lifetime and cycle
 * length.
 */
#include <gtest/gtest.h>

#include <vector>

#include <glm/geometric.hpp>

#include "platform/anim/particle_system.h"
#include "platform/core/core.h"
#include "platform/core/log.h"
#include "platform/data/json.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"
#include "platform/data/resources.h"

using namespace platform;

namespace {
constexpr float kDt = 1.f / 60;

struct ParticlesTest : ::testing::Test {
    Engine engine;
    // Members are initialised in declaration order, so the engine already exists when this object
    // is created.
    GameObject* go = GameObject::Create("fx");

    ParticleSystem* Make(bool play = false) {
        auto* p = go->AddComponent<ParticleSystem>();
        // Setting this after AddComponent is early enough: the test that uses Make(true) never
        // calls Play, so the start comes with a later frame.
        p->playOnAwake = play;
        p->rateOverTime = 0;
        return p;
    }
    std::vector<ParticleVertex> Live(const ParticleSystem* p) {
        std::vector<ParticleVertex> v;
        p->GetParticles(v);
        return v;
    }
    void Frames(int n) { engine.RunFrames(n, kDt); }
};
}  // namespace

TEST_F(ParticlesTest, ABurstEmitsItsCountAtItsTime) {
    // A burst is time, count and optionally repeats and interval: {0, 5, 3, 0.1} emits 3 x 5 = 15.
    // The looping case has a 1 s cycle, so 2.5 s take in the bursts at 0, 1 and 2 s: 3 x 4 = 12.
    struct Case {
        const char* name;
        std::vector<ParticleBurst> bursts;
        bool looping;
        float seconds;
        int expected;
    } cases[] = {
        {"one burst", {{0, 30}}, false, 0.1f, 30},
        {"later burst not yet", {{0.5f, 30}}, false, 0.4f, 0},
        {"later burst", {{0.5f, 30}}, false, 0.6f, 30},
        {"repeated burst", {{0, 5, 3, 0.1f}}, false, 0.5f, 15},
        {"looping: every cycle", {{0, 4}}, true, 2.5f, 12},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* p = Make();
        p->bursts = c.bursts;
        p->looping = c.looping;
        p->duration = 1;
        // Longer than the longest case runs, so no particle dies before the count.
        p->startLifetime = 10;
        p->Play(false);
        // Adding 0.5 rounds to the nearest frame; otherwise a quotient of 23.99 would run one
        // frame short.
        Frames(int(c.seconds / kDt + 0.5f));
        EXPECT_EQ(p->particleCount(), c.expected);
        EXPECT_EQ(Live(p).size(), size_t(c.expected));
        // Make adds to the same object each time, so the finished system is removed before the
        // next case.
        DestroyImmediate(p);
    }
}

TEST_F(ParticlesTest, ContinuousEmissionSettlesAtRateTimesLifetime) {
    auto* p = Make();
    p->rateOverTime = 50;
    p->startLifetime = 1;
    p->Play(false);
    Frames(30);
    // 0.5 s at 50 per second, before the first particle dies.
    EXPECT_NEAR(p->particleCount(), 25, 1);
    Frames(90);
    // After the first second as many die as are born, which holds the count at 50 per second x 1
    // s.
    EXPECT_NEAR(p->particleCount(), 50, 1);
    EXPECT_TRUE(p->isEmitting());
}

TEST_F(ParticlesTest, ARateBeyondAnyCountFillsTheSystemAndNoMore) {
    auto* p = Make();
    p->rateOverTime = 1e30f;  // from a file: more particles a frame than an int can count
    p->maxParticles = 200;
    p->startLifetime = 1;
    p->Play(false);
    Frames(3);
    EXPECT_EQ(p->particleCount(), 200);
    p->rateOverTime = 10;
    // Two seconds outlast the 1 s lifetime of the first 200, leaving 10 x 1 s = 10. A backlog kept
    // from the huge rate would fill the system again.
    Frames(120);
    EXPECT_NEAR(p->particleCount(), 10, 1) << "nothing huge was carried over";
}

TEST_F(ParticlesTest, ACountBeyondWhatASystemCanHoldIsCappedWithOneLine) {
    auto* p = Make();
    p->rateOverTime = 1e30f;
    p->maxParticles = 2000000000;  // from a damaged file: would take all the memory there is
    p->startLifetime = 10;
    LogCapture log;
    p->Play(false);
    Frames(3);
    EXPECT_EQ(p->particleCount(), 100000);
    EXPECT_EQ(
        log.Count("'fx': maxParticles 2000000000 is more than a system can hold; it keeps at most 100000",
                  LogLevel::Warning),
        1);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(ParticlesTest, ABurstCountBeyondAnIntIsRefusedWithAReason) {
    auto* p = Make();
    p->bursts = {{0, 30}};
    ReadContext rc("fx.json");
    const FieldInfo* bursts = Registry::TypeOf(*p)->FindField("bursts");
    // A refused read must leave the field untouched: the old burst of 30 is still expected below.
    EXPECT_FALSE(bursts->Read(*p, Json::parse(R"([{"time": 0, "count": 1e40}])"), rc));
    EXPECT_NE(rc.error.find("does not fit a 32-bit integer"), std::string::npos) << rc.error;
    ASSERT_EQ(p->bursts.size(), 1u);
    EXPECT_EQ(p->bursts[0].count, 30);
    ReadContext ok("fx.json");
    // 12.0 is a whole number in float form and is accepted as 12. The second context starts
    // without the first one's error.
    EXPECT_TRUE(bursts->Read(*p, Json::parse(R"([{"time": 0.5, "count": 12.0}])"), ok)) << ok.error;
    EXPECT_EQ(p->bursts[0].count, 12);
}

TEST_F(ParticlesTest, StopEndsEmissionAndTheParticlesDieOut) {
    auto* p = Make(true);
    p->rateOverTime = 100;
    p->startLifetime = FloatRange(0.5f, 1.f);
    p->stopAction = ParticleStopAction::Destroy;
    // go dangles once the stop action has run; a Ref can still be asked whether the object exists.
    Ref<GameObject> ref(go);
    Frames(60);
    int alive = p->particleCount();
    // 100 were emitted in 1 s, and those from the last half second are too young to have died.
    EXPECT_GT(alive, 50);
    p->Stop();
    EXPECT_FALSE(p->isPlaying());
    EXPECT_FALSE(p->isEmitting());
    EXPECT_TRUE(p->IsAlive());
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        EXPECT_LE(p->particleCount(), alive) << "nothing new after Stop";
        alive = p->particleCount();
    }
    EXPECT_GT(alive, 0) << "the older ones live out their time";
    // 30 + 31 frames are just over 1 s, the longest lifetime, so even a particle born right before
    // Stop is gone.
    Frames(31);
    EXPECT_FALSE(ref) << "the stop action ran once the last particle died";
}

TEST_F(ParticlesTest, AOneShotSystemPlaysUntilItsCycleAndItsParticlesAreOver) {
    auto* p = Make();
    p->looping = false;
    p->duration = 1;
    p->bursts = {{0.5f, 10}};
    // Born at 0.5 s, the burst dies at 1.25 s, between the checks at 1.1 and 1.3 s.
    p->startLifetime = 0.75f;
    p->Play();
    Frames(66);  // 1.1 s: the cycle is over, the burst's particles still live
    EXPECT_TRUE(p->isPlaying());
    EXPECT_FALSE(p->isEmitting());
    EXPECT_EQ(p->particleCount(), 10);
    Frames(12);  // 1.3 s: they are gone
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->isPlaying());
    p->Play();  // plays again from the start
    Frames(31);
    EXPECT_EQ(p->particleCount(), 10);
}

TEST_F(ParticlesTest, ParticlesFlyBallisticallyInTheirSpace) {
    go->transform()->SetPosition({0, 10, 0});
    auto* world = Make();
    world->simulationSpace = ParticleSpace::World;
    world->shape = ParticleShape::Point;
    world->startSpeed = 0;
    world->gravityModifier = 1;
    world->startLifetime = 5;
    auto* child = GameObject::Create("local", go->transform());
    auto* local = child->AddComponent<ParticleSystem>();
    local->playOnAwake = false;
    local->rateOverTime = 0;
    local->shape = ParticleShape::Cone;
    // With no radius and no angle, the cone adds no random offset or direction.
    local->shapeRadius = 0;
    local->shapeAngle = 0;  // straight up its +y
    local->startSpeed = 2;
    local->startLifetime = 5;
    world->Emit(1);
    local->Emit(1);
    Frames(60);
    // Moved after the last frame and read without another, so local particles have to take the
    // emitter's transform when they are read.
    go->transform()->SetPosition({5, 10, 0});  // the emitter moves away
    auto w = Live(world), l = Live(local);
    ASSERT_EQ(w.size(), 1u);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_NEAR(w[0].position.x, 0, 1e-4f) << "world particles stay where they were emitted";
    // Free fall for 1 s drops 4.905. Simple Euler steps of 1/60 s would miss that by about 9.81 /
    // 120 = 0.08, which the 0.01 tolerance does not allow.
    EXPECT_NEAR(w[0].position.y, 10 - 0.5f * 9.81f, 1e-2f);
    EXPECT_NEAR(l[0].position.x, 5, 1e-4f) << "local particles follow the emitter";
    EXPECT_NEAR(l[0].position.y, 12, 1e-2f);
}

TEST_F(ParticlesTest, StartValuesStayInTheirRangesAndFadeOverTheLifetime) {
    auto* p = Make();
    p->startSize = FloatRange(0.5f, 1.5f);
    p->startColor = ColorRange(Color{1, 0, 0, 1}, Color{1, 1, 0, 1});
    p->startLifetime = 1;
    p->endAlphaMultiplier = 0;
    p->endSizeMultiplier = 2;
    p->Emit(200);
    bool variedSize = false;
    // No frame has run, so these are the values at age 0, before the fade has an effect.
    for (auto& v : Live(p)) {
        EXPECT_GE(v.size, 0.5f);
        EXPECT_LE(v.size, 1.5f);
        EXPECT_GE(v.color.g, 0.f);
        EXPECT_LE(v.color.g, 1.f);
        EXPECT_EQ(v.color.a, 1.f);
        // Half of the size range lies further than 0.25 from 1, so 200 varied draws will
        // practically always hit it.
        variedSize |= std::abs(v.size - 1.f) > 0.25f;
    }
    EXPECT_TRUE(variedSize);
    Frames(45);
    auto late = Live(p);
    ASSERT_EQ(late.size(), 200u);
    for (auto& v : late) {
        // At 0.75 s of a 1 s life, alpha has gone from 1 towards 0 to 0.25, and the size factor
        // from 1 towards 2 to 1.75; 1.74 leaves room for rounding.
        EXPECT_NEAR(v.color.a, 0.25f, 0.02f);
        EXPECT_GE(v.size, 0.5f * 1.74f);
    }
}

TEST_F(ParticlesTest, PlayAndStopReachChildSystemsAndHidingClears) {
    auto* parent = Make();
    auto* child = GameObject::Create("spark", go->transform())->AddComponent<ParticleSystem>();
    child->playOnAwake = false;
    for (auto* p : {parent, child}) {
        p->rateOverTime = 20;
        p->maxParticles = 5;
    }
    parent->Play();
    EXPECT_TRUE(child->isPlaying());
    Frames(60);
    EXPECT_EQ(child->particleCount(), 5) << "capped";
    parent->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(child->isPlaying());
    EXPECT_EQ(child->particleCount(), 0);

    parent->Play(false);
    Frames(30);
    EXPECT_GT(parent->particleCount(), 0);
    go->SetActive(false);
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_FALSE(parent->isPlaying());
    // Hiding go also hides the child below it, so neither system stays in the engine's list.
    EXPECT_EQ(engine.System<ParticleSystems>().all().size(), 0u);
}

TEST_F(ParticlesTest, TheRendererCollectsEveryLiveParticle) {
    auto* a = Make();
    a->Emit(3);
    auto* b = GameObject::Create("other")->AddComponent<ParticleSystem>();
    b->playOnAwake = false;
    b->Emit(4);
    std::vector<ParticleVertex> all;
    // Neither system was played: particles made with Emit are collected all the same.
    EXPECT_EQ(engine.System<ParticleSystems>().CollectParticles(all), 7u);
    EXPECT_EQ(all.size(), 7u);
}

TEST_F(ParticlesTest, APrefabCarriesAParticleSystem) {
    Resources::SetRoots({COCKPIT_FIXTURES "/anim/assets"});
    GameObject* w = Instantiate(Resources::Load<Prefab>("Prefabs/Walker"));
    // Reset at once, because this fixture has no TearDown and the ASSERT below may leave the test
    // early.
    Resources::ResetRoots();
    ASSERT_TRUE(w);
    auto* p = w->GetComponent<ParticleSystem>();
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->looping);
    EXPECT_EQ(p->shape, ParticleShape::Sphere);
    EXPECT_EQ(p->simulationSpace, ParticleSpace::World);
    EXPECT_FLOAT_EQ(p->startLifetime.min, 0.5f);
    EXPECT_FLOAT_EQ(p->startLifetime.max, 1.f);
    EXPECT_FLOAT_EQ(p->startColor.min.g, 128.f / 255.f);
    Frames(1);  // plays on awake: its burst at 0
    EXPECT_EQ(p->particleCount(), 12);
    // The longest lifetime is 1 s and the system does not loop, so 2 s outlast it.
    Frames(120);
    EXPECT_FALSE(p->IsAlive());
}
