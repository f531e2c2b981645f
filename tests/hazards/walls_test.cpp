// Breakable walls, bullets, bombs and blasts on the real engine: what breaks a wall and how often, the
// gun's aim, when a bomb goes off, and what a blast does to the boss and to obstacles.
#include <glm/geometric.hpp>

#include "hazards/blast.h"
#include "hazards/boss.h"
#include "hazards/layers.h"
#include "hazards/walls.h"
#include "levels/cam.h"
#include "pilot/pilot_world.h"
#include "platform/data/resources.h"
#include "platform/physics/physics.h"
#include "platform/services/haptics.h"
#include "platform/tween/tween.h"

using namespace platform;
using namespace Varnholt;
using namespace pilot_test;

namespace {

class WallsTest : public PilotWorld {
  protected:
    GameObject* Add(const std::string& prefab, glm::vec3 worldPos) {
        return AddObstacle(worldPos, {1, 1, 1}, prefab);
    }
    // A trigger tagged "Destroyer" on a kinematic body, standing at a world point.
    GameObject* Destroyer(glm::vec3 at) {
        GameObject* go = GameObject::Create("Probe");
        go->SetTag("Destroyer");
        go->SetLayer(HazardLayers::kProjectiles);
        go->transform()->SetPosition(at);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetIsKinematic(true);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize({1, 1, 1});
        box->SetIsTrigger(true);
        return go;
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (Transform* c : mapT()->children())
            n += c->gameObject()->name() == name && !c->gameObject()->destroyPending();
        return n;
    }
    size_t Medium() const {
        size_t n = 0;
        for (HapticPreset p : Haptics::played()) n += p == HapticPreset::MediumImpact;
        return n;
    }
    GameObject* Piece(GameObject* wall, int i) {
        return wall->GetComponent<BreakableWall>()->fractures->transform()->GetChild(i)->gameObject();
    }
};

}  // namespace

// However many things reach the wall in one step, it breaks once: one haptic, one shake, one "WallBreak",
// and its pieces are blown apart once (an inner piece as fast as in a wall broken by a single call). Only a
// "Destroyer" breaks it: any other body in its trigger leaves it standing.
TEST_F(WallsTest, AWallBreaksOnceWhateverReachesIt) {
    struct Case {
        const char* what;
        const char* tag;  // of the three volumes put in the trigger; none when empty
        bool shockAndBlast;
        int calls;  // of Destruction, straight from outside
        bool breaks;
    } cases[] = {{"three Destroyers", "Destroyer", false, 0, true},
                 {"three Destroyers, a shockwave and a blast", "Destroyer", true, 0, true},
                 {"three calls", "", false, 3, true},
                 {"three untagged volumes", "Untagged", false, 0, false},
                 {"three obstacles", "Obstacle", false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load();
        GameObject* alone = Add("Prefabs/Wall", {-30, 6.5f, 60});
        GameObject* wall = Add("Prefabs/Wall", {0, 6.5f, 20});
        Frames(1);
        alone->GetComponent<BreakableWall>()->Destruction();
        Frames(1);
        float once = glm::length(Piece(alone, 5)->GetComponent<Rigidbody>()->velocity());
        ASSERT_GT(once, 1.f) << "the pieces fly apart";
        Frames(5);  // past the haptics' and sounds' 0.03 s throttle

        Haptics::ClearPlayed();
        ForgetSounds();
        VHBehaviour::CAM->cameraShake->shakeDuration = 0;
        std::vector<GameObject*> volumes;
        for (float x : {-2.f, 0.f, 2.f}) {
            if (!*c.tag) break;
            volumes.push_back(Destroyer({x, 5, 19}));
            volumes.back()->SetTag(c.tag);
        }
        for (int i = 0; i < c.calls; ++i) wall->GetComponent<BreakableWall>()->Destruction();
        if (c.shockAndBlast) {
            mecha()->Shockwave({0, 7.5f, 20}, {12.5f, 7.5f, 20});
            Instantiate(Resources::Load<Prefab>("Prefabs/Explosion"), glm::vec3(0, 5, 20),
                        glm::quat(1, 0, 0, 0), mapT());
        }
        Frames(c.breaks ? 2 : 10);  // a break inside a step pushes its pieces in the next
        auto* bw = wall->GetComponent<BreakableWall>();
        EXPECT_EQ(bw->destroyed(), c.breaks);
        EXPECT_EQ(bw->model->activeSelf(), !c.breaks);
        EXPECT_EQ(bw->fractures->activeSelf(), c.breaks);
        EXPECT_EQ(wall->GetComponent<Collider>()->enabled(), !c.breaks);
        EXPECT_EQ(Played("WallBreak"), c.breaks);
        EXPECT_EQ(Medium(), c.breaks ? 1u : 0u);
        for (GameObject* v : volumes) DestroyImmediate(v);
        if (!c.breaks) continue;
        EXPECT_FLOAT_EQ(VHBehaviour::CAM->cameraShake->shakeDuration, 0.2f - 0.04f)
            << "one hard shake, run two frames";
        int pieces = bw->fractures->transform()->childCount();
        EXPECT_GE(pieces, 12);
        EXPECT_NEAR(glm::length(Piece(wall, 5)->GetComponent<Rigidbody>()->velocity()), once, once * 0.05f);
        // The pieces shrink away and are gone after 2 s.
        Frames(110);
        EXPECT_EQ(bw->fractures->transform()->childCount(), 0);
    }
}

// Walls the levels need, met at 8 units a second with the gun or the drill held: a plain wall breaks under
// bullets from afar and under the drill at its reach; the armoured one's grille stops bullets until the
// muzzle is behind it, point blank; the spiked one keeps the mecha out of the drill's reach, so drilling
// it ends in a crash (whose shock breaks it).
TEST_F(WallsTest, GunAndDrillReachTheWallsTheyAreMadeFor) {
    struct Case {
        const char* prefab;
        const char* station;
        float nearest, farthest;  // where the wall's face was when it broke
        bool hit;                 // the mecha ran into it
    };
    // Near walls are measured from the mecha's front, 4.05 ahead of its centre.
    constexpr float kFront = 4.05f;
    const Case cases[] = {
        {"Prefabs/Wall", "Gun", 20, 40, false},
        {"Prefabs/Wall", "Drill", kFront + 3.5f, kFront + 5.5f, false},
        {"Prefabs/WallArmoured", "Gun", kFront, kFront + 2.5f, false},
        {"Prefabs/WallArmoured", "Drill", kFront + 3.5f, kFront + 5.5f, false},
        {"Prefabs/WallSpiked", "Gun", 20, 40, false},
        {"Prefabs/WallSpiked", "Drill", kFront + 5.5f, kFront + 6.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefab) + " " + c.station);
        MapSpec fast;
        fast.speed = 8;
        Load(fast);
        GameObject* wall = Add(c.prefab, {0, 6.5f, 40});
        Play();
        Activator* st = Station(c.station);
        ASSERT_TRUE(st);
        PutPilot(st->transform()->localPosition().x, st->transform()->localPosition().z);
        auto* bw = wall->GetComponent<BreakableWall>();
        EXPECT_TRUE(RunUntil([&] { return bw->destroyed(); }, 8));
        float face = wall->transform()->position().z - 1;
        EXPECT_GE(face, c.nearest);
        EXPECT_LE(face, c.farthest);
        EXPECT_EQ(mecha()->getHit(), c.hit);
    }
}

TEST_F(WallsTest, ATurnedMuzzleStillFiresAlongWorldForward) {
    Load();
    auto* gun = mecha()->GetComponentInChildren<ArmGun>();
    ASSERT_TRUE(gun && gun->shootPos);
    gun->shootPos->SetRotation(glm::quat(glm::radians(glm::vec3(20, 90, 0))));
    gun->Shoot();
    EXPECT_TRUE(Played("ShootingBalls"));
    Frames(2);
    Ref<GameObject> ball;
    for (Transform* c : mapT()->children())
        if (c->gameObject()->GetComponent<Bullet>()) ball = c->gameObject();
    ASSERT_TRUE(ball) << "bullets belong to the map";
    glm::vec3 v = ball->GetComponent<Rigidbody>()->velocity();
    EXPECT_GT(v.z, 20.f);
    EXPECT_NEAR(v.x, 0, 1e-3);
    EXPECT_NEAR(v.y, 0, 1e-3);
    // It shrinks and is gone after 4 s, or at its first collision.
    Frames(200);
    // Gone (the handle reads empty once it is destroyed), or at least no longer a live bullet of the map.
    EXPECT_FALSE(ball && ball->transform()->parent() == mapT() && !ball->destroyPending());
}

TEST_F(WallsTest, ABulletGoesAwayAtItsFirstCollision) {
    Load();
    GameObject* block = AddObstacle({2.7f, 5, 20}, {4, 10, 1});
    auto* gun = mecha()->GetComponentInChildren<ArmGun>();
    gun->Shoot();
    Ref<GameObject> ball;
    for (Transform* c : mapT()->children())
        if (c->gameObject()->GetComponent<Bullet>()) ball = c->gameObject();
    ASSERT_TRUE(ball);
    RunUntil([&] { return !ball; }, 1);
    EXPECT_FALSE(ball) << "destroyed on hitting the block";
    EXPECT_TRUE(block->GetComponent<Collider>()->enabled()) << "a bullet deals nothing of its own";
}

// A bomb goes off on an "Obstacle" or on the "Boss" layer, once; the ground or anything else leaves it live.
TEST_F(WallsTest, ABombGoesOffOnlyOnAnObstacleOrTheBoss) {
    struct Case {
        const char* what;
        const char* tag;
        int layer;
        bool goesOff;
    };
    const Case cases[] = {
        {"obstacle", "Obstacle", 0, true},
        {"boss", "Untagged", HazardLayers::kBoss, true},
        {"hurting obstacle", "Obstacles", HazardLayers::kObstacles, false},
        {"plain body", "Untagged", 0, false},
        {"the ground", "Untagged", HazardLayers::kGround, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load();
        GameObject* body = AddObstacle({0, 2, 20}, {6, 4, 6});
        body->SetTag(c.tag);
        body->SetLayer(c.layer);
        GameObject* bomb = Instantiate(Resources::Load<Prefab>("Prefabs/Bomb"), glm::vec3(0, 8, 20),
                                       glm::quat(1, 0, 0, 0), mapT());
        Tween::Move(bomb->transform(), {0, 1, 20}, 0.3f).SetEase(Ease::Linear);
        Frames(30);  // through the body and resting inside it
        EXPECT_EQ(!bomb->activeSelf(), c.goesOff);
        EXPECT_EQ(Count("Explosion"), c.goesOff ? 1 : 0);
        if (c.goesOff) {
            EXPECT_TRUE(Played("Explosion"));
        }
        // Told to go off again, a spent bomb does nothing more.
        bomb->GetComponent<Bomb>()->ExplosionFx();
        EXPECT_EQ(Count("Explosion"), 1);
    }
}

// A blast takes 2.5 life per boss collider in reach and never flings the boss; everything else in reach
// on the blast layers is freed, spun, switched off and shrunk, pushed away from the mecha (not from the
// blast); an obstacle standing at the mecha's position spins and shrinks but is not pushed.
// The blast stands ahead, beyond the reach of the mecha's own hit wave, and nothing in this scene hits the
// mecha: only the blast moves these obstacles, and it pushes them away from the mecha, not from itself.
TEST_F(WallsTest, ABlastHurtsTheBossPerColliderAndFlingsObstaclesAwayFromTheMecha) {
    MapSpec still;  // the boss loses life only in play; the map stands still meanwhile
    still.speed = 0;
    Load(still);
    const glm::vec3 blast(0, 2, 20);
    GameObject* boss = GameObject::Create("Boss");
    boss->transform()->SetParent(mapT(), false);
    boss->transform()->SetPosition({0, 4, 22});
    boss->SetLayer(HazardLayers::kBoss);
    boss->AddComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeAll);
    for (float x : {-1.f, 1.f}) boss->AddComponent<BoxCollider>()->SetCenter({x, 0, 0});
    auto* b = boss->AddComponent<Boss>();
    b->life = 20;
    GameObject* behind = AddObstacle({0, 2, 14}, {1, 1, 1});  // between the mecha and the blast
    GameObject* beside = AddObstacle({6, 2, 20}, {1, 1, 1});  // level with the blast, to its right
    GameObject* atMecha = AddObstacle(mecha()->transform()->position(), {1, 1, 1});
    atMecha->SetTag("Untagged");                           // it stands in the mecha without hurting it
    GameObject* far = AddObstacle({0, 2, 40}, {1, 1, 1});  // out of reach
    GameObject* other = AddObstacle({2, 2, 20}, {1, 1, 1});
    other->SetLayer(0);  // not a blast layer
    Play();
    Frames(2);
    for (GameObject* o : {behind, beside, atMecha})
        ASSERT_TRUE(o->GetComponent<Collider>()->enabled()) << o->name() << " is still in place";
    Instantiate(Resources::Load<Prefab>("Prefabs/Explosion"), blast, glm::quat(1, 0, 0, 0), mapT());
    Frames(2);
    EXPECT_FLOAT_EQ(b->life, 15.f);
    EXPECT_EQ(boss->GetComponent<Rigidbody>()->constraints(), RigidbodyConstraints::FreezeAll);
    for (auto* c : boss->GetComponents<BoxCollider>()) EXPECT_TRUE(c->enabled());

    auto* rb = behind->GetComponent<Rigidbody>();
    EXPECT_FALSE(behind->GetComponent<Collider>()->enabled());
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints::None);
    EXPECT_GT(rb->velocity().z, 1.f) << "pushed away from the mecha, towards the blast";
    EXPECT_GT(glm::length(rb->angularVelocity()), 0.1f);
    EXPECT_TRUE(Tween::IsTweening(behind->transform()));

    glm::vec3 v = beside->GetComponent<Rigidbody>()->velocity();
    EXPECT_GT(v.z, 2 * std::abs(v.x)) << "mostly forward, along the line from the mecha, not sideways";

    // The same from a blast close enough to reach the mecha's own spot: what stands exactly there is spun
    // and shrunk but not pushed.
    ASSERT_TRUE(atMecha->GetComponent<Collider>()->enabled()) << "out of the first blast's reach";
    Instantiate(Resources::Load<Prefab>("Prefabs/Explosion"), glm::vec3(0, 2, 9), glm::quat(1, 0, 0, 0),
                mapT());
    Frames(2);
    auto* at = atMecha->GetComponent<Rigidbody>();
    EXPECT_FALSE(atMecha->GetComponent<Collider>()->enabled());
    EXPECT_NEAR(glm::length(glm::vec3(at->velocity().x, 0, at->velocity().z)), 0, 1e-3) << "not pushed";
    EXPECT_GT(glm::length(at->angularVelocity()), 0.1f);
    EXPECT_TRUE(Tween::IsTweening(atMecha->transform()));

    EXPECT_TRUE(far->GetComponent<Collider>()->enabled());
    EXPECT_TRUE(other->GetComponent<Collider>()->enabled());
    Frames(260);
    EXPECT_NEAR(behind->transform()->localScale().x, 0, 1e-4) << "shrunk to nothing, not destroyed";
    EXPECT_FALSE(behind->destroyPending());
}

// A blast or a fling on an object already going does nothing.
TEST_F(WallsTest, NothingHappensToWhatIsAlreadyGoing) {
    Load();
    GameObject* wall = Add("Prefabs/Wall", {0, 6.5f, 15});
    GameObject* block = AddObstacle({4, 2, 8}, {1, 1, 1});
    Frames(1);
    Destroy(wall);
    Destroy(block);
    Haptics::ClearPlayed();
    Instantiate(Resources::Load<Prefab>("Prefabs/Explosion"), glm::vec3(0, 2, 10), glm::quat(1, 0, 0, 0),
                mapT());
    FlingObstacle(block->GetComponent<Collider>(), {0, 0, 0});
    wall->GetComponent<BreakableWall>()->Destruction();
    EXPECT_FALSE(wall->GetComponent<BreakableWall>()->destroyed());
    EXPECT_TRUE(block->GetComponent<Collider>()->enabled());
    EXPECT_EQ(Medium(), 0u);
    Frames(3);
}
