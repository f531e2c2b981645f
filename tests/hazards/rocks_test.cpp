// Rocks and their spawners, the drone's bomb throwing, piece spawners and containers, and the rule that
// nothing a level creates outlives it.
#include <cmath>
#include <set>

#include <glm/geometric.hpp>

#include "hazards/blast.h"
#include "hazards/pieces.h"
#include "hazards/rocks.h"
#include "hazards/walls.h"
#include "pilot/pilot_world.h"
#include "platform/data/resources.h"
#include "platform/physics/physics.h"
#include "platform/tween/tween.h"

using namespace platform;
using namespace Varnholt;
using namespace pilot_test;

namespace {

class RocksTest : public PilotWorld {
  protected:
    int Rocks() const {
        int n = 0;
        for (Rock* r : mapT()->gameObject()->GetComponentsInChildren<Rock>())
            n += !r->gameObject()->destroyPending();
        return n;
    }
    // A spawner standing 150 ahead (the mecha never gets there in these tests), firing every second.
    RockSpawner* Spawner(const std::string& prefab, int shots) {
        GameObject* go = AddObstacle({10, 0, 150}, {1, 1, 1}, prefab);
        auto* s = go->GetComponent<RockSpawner>();
        s->shootNb = shots;
        s->firstShoot = 0.5f;
        s->fireRate = 1;
        return s;
    }
    int Explosions() const {
        int n = 0;
        for (Transform* c : mapT()->children()) n += c->gameObject()->name() == "Explosion";
        return n;
    }
};

}  // namespace

TEST_F(RocksTest, ALimitedSpawnerFiresItsShotsThenWithdrawsLeavingItsHole) {
    Load();
    RockSpawner* s = Spawner("Prefabs/RockSpawnerLimited", 3);
    Frames(1);
    ASSERT_TRUE(s->hole);
    EXPECT_TRUE(s->hole->activeSelf()) << "a limited spawner shows its hole from the start";
    Frames(60);
    EXPECT_EQ(Rocks(), 0) << "nothing before play";
    Play();
    glm::vec3 start = s->transform()->localPosition();
    Frames(30);  // 0.6 s
    EXPECT_EQ(Rocks(), 1);
    Frames(50);  // 1.6 s
    EXPECT_EQ(Rocks(), 2);
    Frames(50);  // 2.6 s: the third and last
    EXPECT_EQ(Rocks(), 3);
    EXPECT_EQ(s->hole->transform()->parent(), s->transform()) << "still waiting to withdraw";
    Frames(50);  // 3.6 s: withdrew at 3.5 s
    EXPECT_EQ(s->hole->transform()->parent(), mapT()) << "the hole stays behind on the map";
    Frames(100);
    EXPECT_EQ(Rocks(), 3) << "no fourth shot";
    EXPECT_LT(s->transform()->localPosition().y, start.y - 5) << "sunk into the ground";
    EXPECT_TRUE(s->hole->activeInHierarchy());
}

TEST_F(RocksTest, AnUnlimitedSpawnerShowsNoHoleAndFiresUntilTheGameEnds) {
    for (auto end : {Game::States::Lose, Game::States::Win}) {
        SCOPED_TRACE(Game::StateName(end));
        Load();
        RockSpawner* s = Spawner("Prefabs/RockSpawner", -1);
        Frames(1);
        EXPECT_FALSE(s->hole->activeSelf());
        Play();
        Frames(250);  // 5 s: shots at 0.5, 1.5, ... 4.5
        EXPECT_EQ(Rocks(), 5);
        game()->SetState(end);
        Frames(250);
        EXPECT_EQ(Rocks(), 5) << "no more shots";
        Frames(300);
        EXPECT_EQ(Rocks(), 0) << "the fired ones ended their 10 s";
        EXPECT_FALSE(s->IsInvoking());
    }
}

TEST_F(RocksTest, LosingBetweenTwoShotsCancelsTheShotsAndTheWithdrawal) {
    Load();
    RockSpawner* s = Spawner("Prefabs/RockSpawnerLimited", 2);
    Play();
    Frames(40);  // first shot at 0.5 s
    EXPECT_EQ(Rocks(), 1);
    game()->SetState(Game::States::Lose);
    glm::vec3 at = s->transform()->localPosition();
    Frames(200);
    EXPECT_EQ(Rocks(), 1);
    EXPECT_EQ(s->hole->transform()->parent(), s->transform()) << "no withdrawal";
    EXPECT_EQ(s->transform()->localPosition(), at);
}

// A fired rock pops from a tenth of its size, is launched along its own forward axis with the spawner's
// force, and destroys itself after its life time.
TEST_F(RocksTest, AFiredRockRollsAtTheMechaAndEndsAfterItsLifeTime) {
    MapSpec still;
    still.speed = 0;  // the map stands still
    Load(still);
    RockSpawner* s = Spawner("Prefabs/RockSpawnerLimited", 1);
    s->lifeTimeObject = 3;
    Play();
    Frames(27);
    Rock* rock = mapT()->gameObject()->GetComponentInChildren<Rock>();
    ASSERT_TRUE(rock);
    EXPECT_TRUE(rock->launched());
    EXPECT_FLOAT_EQ(rock->force, s->forceThrow);
    EXPECT_LT(rock->transform()->localScale().x, 1.f) << "popping out";
    Frames(100);
    EXPECT_FLOAT_EQ(rock->transform()->localScale().x, 1.f);
    EXPECT_LT(rock->GetComponent<Rigidbody>()->velocity().z, -2.f) << "towards the mecha";
    Ref<Rock> ref(rock);
    Frames(60);
    EXPECT_FALSE(ref) << "gone after 3 s";
}

// The drone: a world-fixed box ahead of the origin, the nearest collider to the mecha (the first of the
// query on a tie), a search every 0.5 s whether or not it found anything.
TEST_F(RocksTest, TheDroneThrowsAtTheNearestObstacleInItsBox) {
    Load();
    Frames(30);  // past the first 0.5 s of game time
    GameObject* drone = GameObject::Create("Drone");
    drone->transform()->SetParent(mapT(), false);
    drone->transform()->SetPosition({0, 14, -2});
    auto* d = drone->AddComponent<DroneBomb>();
    d->bomb = Resources::Load<Prefab>("Prefabs/Bomb");
    Frames(2);
    EXPECT_GT(d->timeLaunch, 0.f) << "searched on its first frame";
    EXPECT_EQ(mapT()->gameObject()->GetComponentsInChildren<Bomb>(true).size(), 0u)
        << "an empty box: no throw";
    float first = d->timeLaunch;
    Frames(26);
    EXPECT_NEAR(d->timeLaunch - first, 0.52f, 0.03f) << "looked again 0.5 s later";

    AddObstacle({0, 2, 45}, {1, 1, 1});  // beyond the box (z 0 to 40)
    GameObject* tieA = AddObstacle({-5, 2, 20}, {1, 1, 1});
    AddObstacle({5, 2, 20}, {1, 1, 1});  // as near, created later
    AddObstacle({0, 2, 35}, {1, 1, 1});
    glm::vec3 aim = tieA->transform()->position();
    RunUntil([&] { return !mapT()->gameObject()->GetComponentsInChildren<Bomb>(true).empty(); }, 1);
    auto bombs = mapT()->gameObject()->GetComponentsInChildren<Bomb>(true);
    ASSERT_EQ(bombs.size(), 1u);
    Frames(52);  // the 1 s jump
    EXPECT_FALSE(bombs[0]->gameObject()->activeSelf()) << "went off at the end of its jump";
    EXPECT_FALSE(tieA->GetComponent<Collider>()->enabled()) << "the first of the two nearest was hit";
    Transform* blast = nullptr;
    for (Transform* c : mapT()->children())
        if (c->gameObject()->name() == "Explosion") blast = c;
    ASSERT_TRUE(blast);
    EXPECT_NEAR(glm::distance(blast->position(), aim), 0, 0.2f);
}

// A drone bomb that meets an "Obstacle" on the way goes off once, on contact; the end of the jump does
// nothing more.
TEST_F(RocksTest, ADroneBombThatWentOffOnContactDoesNothingAtTheEndOfItsJump) {
    Load();
    Frames(30);
    GameObject* target = AddObstacle({0, 2, 10}, {1, 1, 1});
    // Across the bomb's path, behind the search box (which starts at the origin).
    GameObject* wallInWay = AddObstacle({0, 7, -6}, {20, 14, 1});
    wallInWay->SetTag("Obstacle");
    GameObject* drone = GameObject::Create("Drone");
    drone->transform()->SetParent(mapT(), false);
    drone->transform()->SetPosition({0, 5, -20});
    drone->AddComponent<DroneBomb>()->bomb = Resources::Load<Prefab>("Prefabs/Bomb");
    Frames(2);
    // Only the first throw counts here.
    drone->GetComponent<DroneBomb>()->timeLaunch = 1e9f;
    Frames(60);
    EXPECT_EQ(Explosions(), 1);
    EXPECT_TRUE(target->GetComponent<Collider>()->enabled()) << "too far from the early blast";
}

TEST_F(RocksTest, PieceSpawnersScatterOnlyWhilePlayingAndPiecesLandSolid) {
    MapSpec still;
    still.speed = 0;  // the pieces' hops are measured on a map that stands still
    Load(still);
    GameObject* go = AddObstacle({-22, 0, 30}, {1, 1, 1}, "Prefabs/PieceSpawner");
    auto* sp = go->GetComponent<PieceSpawner>();
    Frames(1);
    sp->Spawn();
    EXPECT_EQ(go->transform()->childCount(), 2) << "at Home a scatter is lost";
    Play();
    sp->Spawn();
    std::vector<Transform*> pieces;
    for (Transform* c : go->transform()->children())
        if (c->gameObject()->name() == "SmallPiece") pieces.push_back(c);
    ASSERT_GE(pieces.size(), 3u);
    ASSERT_LE(pieces.size(), 4u);
    for (Transform* p : pieces)
        EXPECT_FALSE(p->gameObject()->GetComponent<Collider>()->enabled()) << "in the air";
    glm::vec3 origin = go->transform()->position();
    Frames(30);
    for (Transform* p : pieces) {
        EXPECT_TRUE(p->gameObject()->GetComponent<Collider>()->enabled()) << "landed";
        glm::vec3 d = p->position() - origin;
        EXPECT_NEAR(d.y, 1, 1e-3);
        float flat = glm::length(glm::vec2(d.x, d.z));
        EXPECT_TRUE(flat < 1e-3f || (flat >= 1.5f - 1e-3f && flat <= 3.f + 1e-3f)) << flat;
    }
    GameObject* box = AddObstacle({22, 0, 30}, {1, 1, 1}, "Prefabs/PieceContainer");
    EXPECT_FALSE(box->activeSelf()) << "a container hides itself at once";
}

// Each spawner scatters three times, at a whole second drawn from 5 to 9, 12 to 16 and 19 to 23 after it
// starts; over many spawners every second of each window comes up and none outside it.
TEST_F(RocksTest, PieceSpawnersScatterOnWholeSecondsOfTheirThreeWindows) {
    MapSpec still;
    still.speed = 0;
    Load(still);
    std::vector<Transform*> spawners;
    for (int i = 0; i < 40; ++i)
        spawners.push_back(AddObstacle({-20.f - float(i % 5) * 6, 0, 20.f + float(i / 5) * 8}, {1, 1, 1},
                                       "Prefabs/PieceSpawner")
                               ->transform());
    Frames(1);  // the spawners start
    const float started = Time::time();
    Play();
    std::vector<int> children;  // the prefab's own children, before any scatter
    for (Transform* t : spawners) children.push_back(t->childCount());
    std::vector<std::vector<int>> seconds(spawners.size());
    while (Time::time() - started < 24.5f) {
        Frames(1);
        for (size_t i = 0; i < spawners.size(); ++i) {
            int now = spawners[i]->childCount();
            if (now > children[i]) seconds[i].push_back(int(std::lround(Time::time() - started)));
            children[i] = now;
        }
    }
    std::set<int> seen[3];
    for (const auto& s : seconds) {
        ASSERT_EQ(s.size(), 3u) << ::testing::PrintToString(s);
        for (int w = 0; w < 3; ++w) seen[w].insert(s[size_t(w)]);
    }
    EXPECT_EQ(seen[0], (std::set<int>{5, 6, 7, 8, 9}));
    EXPECT_EQ(seen[1], (std::set<int>{12, 13, 14, 15, 16}));
    EXPECT_EQ(seen[2], (std::set<int>{19, 20, 21, 22, 23}));
}

// After many levels with walls broken, bullets fired, rocks rolling and bombs thrown, nothing from an
// earlier level is left in the scene.
TEST_F(RocksTest, NothingALevelCreatesOutlivesIt) {
    MapSpec spec;
    spec.children = Instance("Prefabs/Wall", {0, 6.5f, 25}) + ", " +
                    Instance("Prefabs/RockSpawner", {-8, 18, 90}) + ", " +
                    Instance("Prefabs/Wall", {10, 6.5f, 30});
    Load(spec);
    for (int level = 0; level < 20; ++level) {
        Play();
        mecha()->GetComponentInChildren<ArmGun>()->Shoot();
        player()->Target();
        Station("Bomb")->TurnOn();  // a bomb ejected to be carried on the pilot's back
        Frames(20);
        mecha()->Shockwave({0, 7.5f, 20}, {12.5f, 7.5f, 20});
        Frames(60);
        game()->SetState(Game::States::Lose);
        NextLevel(spec);
    }
    Frames(2);
    Transform* current = mapT();
    auto outside = [&](Component* c) {
        for (Transform* t = c->transform(); t; t = t->parent())
            if (t == current) return false;
        return !c->gameObject()->destroyPending();
    };
    Scene& scene = engine().scene();
    int stray = 0;
    for (GameObject* root : scene.rootGameObjects()) {
        for (auto* c : root->GetComponentsInChildren<Bullet>(true)) stray += outside(c);
        for (auto* c : root->GetComponentsInChildren<Rock>(true)) stray += outside(c);
        for (auto* c : root->GetComponentsInChildren<Bomb>(true)) stray += outside(c);
        for (auto* c : root->GetComponentsInChildren<Explosion>(true)) stray += outside(c);
        for (auto* c : root->GetComponentsInChildren<BreakableWall>(true)) stray += outside(c);
    }
    EXPECT_EQ(stray, 0);
}
