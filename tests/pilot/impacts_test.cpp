// Hits on the mecha through real contacts: shattering, shield, recovery, damage, destruction, pickups,
// and a recovery cut short by the end of the level.
#include <functional>

#include <glm/geometric.hpp>

#include "framework/vibrationmanager.h"
#include "hazards/item.h"
#include "pilot_world.h"
#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"
#include "platform/physics/physics.h"
#include "platform/render/meshrenderer.h"
#include "platform/ui/text.h"

using namespace platform;
using namespace Varnholt;
using namespace pilot_test;

namespace {

class ImpactsTest : public PilotWorld {
  protected:
    // An obstacle just ahead of the mecha's hitbox, met within a few steps at the map's speed.
    GameObject* ObstacleAhead(float z = 6.f, const std::string& tag = "Obstacles") {
        GameObject* o = AddObstacle({0, 5, z}, {4, 10, 1});
        o->SetTag(tag);
        return o;
    }
    bool RecoveryOn() const {
        return Physics::GetIgnoreLayerCollision(Mecha::kMechaLayer, Mecha::kObstacleLayer);
    }
    bool HitboxOn() const { return mecha()->GetComponent<BoxCollider>()->enabled(); }
    size_t HeavyImpacts() const {
        auto* vm = VHBehaviour::VHMANAGER->vibrationManager.get();
        size_t n = 0;
        for (auto& [key, until] : vm->vibrations()) n += key.find("Heavy") != std::string::npos;
        return n;
    }
    // Runs until the mecha has taken a hit (or a second passed).
    bool RunToHit() {
        return RunUntil([this] { return mecha()->getHit() || game()->state() != Game::States::Playing; }, 1);
    }
    bool InState(Animator* a, const char* state) {
        return a->GetCurrentStateInfo().IsName(state) || a->GetNextStateInfo().IsName(state);
    }
};

}  // namespace

// One hit by the mecha's state when it arrives, read 2.1 s later (after any recovery).
TEST_F(ImpactsTest, HitSummaryByState) {
    struct Case {
        const char* state;
        std::function<void()> setUp;
        bool playing;
        bool recovery;   // a recovery started
        bool knockBack;  // the map thrown back
        int life;        // after the recovery
        bool shieldLeft;
        bool lost;
    };
    const std::vector<Case> cases = {
        {"not playing", [] {}, false, false, false, 2, false, false},
        {"invincible", [this] { mecha()->invincible = true; }, true, false, false, 2, false, false},
        {"charging", [this] { player()->ChargeSpeed(0); }, true, false, false, 2, false, false},
        {"shield", [this] { mecha()->shield = true; }, true, true, false, 2, false, false},
        {"first life", [] {}, true, true, true, 1, false, false},
        {"last life",
         [this] {
             mecha()->ImpactDamage();  // an earlier hit, recovered from
             Frames(110);
         },
         true, false, false, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Load();
        if (c.playing) Play();
        c.setUp();
        size_t vibrations = HeavyImpacts();
        ForgetSounds();
        float z0 = mapT()->position().z;
        mecha()->ImpactDamage();
        EXPECT_GE(HeavyImpacts(), std::max<size_t>(vibrations, 1)) << "every hit vibrates";
        EXPECT_EQ(mecha()->getHit(), c.recovery);
        EXPECT_EQ(RecoveryOn(), c.recovery);
        Frames(10);
        EXPECT_EQ(mapT()->position().z - z0 > 5, c.knockBack);
        Frames(100);
        EXPECT_EQ(mecha()->life(), c.life);
        EXPECT_EQ(mecha()->shield, c.shieldLeft);
        EXPECT_EQ(game()->state() == Game::States::Lose, c.lost);
        EXPECT_EQ(Played("CrashMachine"), c.knockBack || c.lost);
    }
}

TEST_F(ImpactsTest, HitOutsidePlayingOnlyVibrates) {
    Load();
    mecha()->ImpactDamage();
    EXPECT_EQ(HeavyImpacts(), 1u);
    EXPECT_FALSE(mecha()->getHit());
    EXPECT_EQ(mecha()->life(), 2);
    EXPECT_FALSE(RecoveryOn());
    EXPECT_EQ(game()->state(), Game::States::Home);
}

TEST_F(ImpactsTest, InvincibleOrChargingShattersWhatIsAheadAndCostsNothing) {
    for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE(mode == 0 ? "invincible" : "charging");
        Load();
        Play();
        if (mode == 0)
            mecha()->invincible = true;
        else
            player()->ChargeSpeed(0);
        GameObject* hit = ObstacleAhead();
        GameObject* near = AddObstacle({6, 5, 9});
        GameObject* far = AddObstacle({-6, 5, 40});
        ASSERT_TRUE(RunUntil([&] { return !hit->GetComponent<Collider>()->enabled(); }, 1));
        EXPECT_FALSE(near->GetComponent<Collider>()->enabled()) << "within 10 ahead";
        EXPECT_TRUE(far->GetComponent<Collider>()->enabled());
        Frames(10);
        EXPECT_EQ(mecha()->life(), 2);
        EXPECT_FALSE(mecha()->getHit());
        EXPECT_FALSE(RecoveryOn());
        EXPECT_FALSE(player()->GetHit);
        EXPECT_GE(HeavyImpacts(), 1u);
    }
}

TEST_F(ImpactsTest, ShieldAbsorbsOneHitAndClearsWhenTheRecoveryEnds) {
    Load();
    Play();
    GameObject* bubble = GameObject::Create("Shield", mecha()->transform());
    bubble->transform()->SetLocalPosition({0, 4, 0});
    mecha()->ShieldObject = bubble;
    mecha()->shield = true;
    ObstacleAhead();
    ASSERT_TRUE(RunToHit());
    EXPECT_FALSE(bubble->activeSelf());
    EXPECT_TRUE(Played("ShieldExplode"));
    EXPECT_FALSE(Played("CrashMachine"));
    EXPECT_FALSE(mecha()->Smoke->activeSelf());
    EXPECT_TRUE(RecoveryOn());
    EXPECT_FALSE(HitboxOn());
    bool fx = false;
    for (Transform* c : mapT()->children()) fx = fx || c->gameObject()->name() == "FxLoseShield";
    EXPECT_TRUE(fx);
    EXPECT_TRUE(mecha()->shield) << "cleared when the recovery ends";
    Frames(105);
    EXPECT_FALSE(mecha()->shield);
    EXPECT_EQ(mecha()->life(), 2);
    EXPECT_FALSE(RecoveryOn());
    EXPECT_TRUE(HitboxOn());
    EXPECT_FALSE(mecha()->getHit());
}

TEST_F(ImpactsTest, FirstHitDamagesAfterTheRecoveryAndTheSecondDestroys) {
    Load();
    Play();
    ObstacleAhead();
    ASSERT_TRUE(RunToHit());
    EXPECT_TRUE(Played("CrashMachine"));
    EXPECT_TRUE(mecha()->Smoke->activeSelf());
    EXPECT_TRUE(player()->GetHit) << "knock-back";
    EXPECT_TRUE(InState(player()->animator(), "Stumble") || player()->animator()->GetBool("Stumble"));
    EXPECT_TRUE(RecoveryOn());
    EXPECT_FALSE(HitboxOn());
    EXPECT_EQ(mecha()->life(), 2) << "taken when the recovery ends";
    Frames(105);
    EXPECT_EQ(mecha()->life(), 1);
    EXPECT_FALSE(RecoveryOn());
    EXPECT_TRUE(HitboxOn());
    EXPECT_TRUE(mecha()->Smoke->activeSelf());

    ObstacleAhead();
    ASSERT_TRUE(RunUntil([this] { return game()->state() == Game::States::Lose; }, 1));
    EXPECT_FALSE(HitboxOn());
    EXPECT_TRUE(InState(mecha()->animator.get(), "Die"));
    EXPECT_TRUE(InState(player()->animator(), "Fall"));
    EXPECT_FLOAT_EQ(mecha()->animator->speed, 1);
    EXPECT_EQ(mecha()->life(), 1);
}

TEST_F(ImpactsTest, HitsDuringARecoveryRepeatTheEffectsButTakeOneLife) {
    Load();
    Play();
    ObstacleAhead();
    ASSERT_TRUE(RunToHit());
    Frames(20);
    ForgetSounds();
    mecha()->Smoke->SetActive(false);
    mecha()->ImpactDamage();  // the boss's earthquake calls it directly
    EXPECT_TRUE(Played("CrashMachine"));
    EXPECT_TRUE(mecha()->Smoke->activeSelf());
    EXPECT_TRUE(player()->GetHit);
    Frames(90);  // the first recovery's end
    EXPECT_EQ(mecha()->life(), 1);
    EXPECT_FALSE(mecha()->getHit());
    Frames(60);
    EXPECT_EQ(mecha()->life(), 1) << "no second recovery was started";
    EXPECT_EQ(game()->state(), Game::States::Playing);
}

TEST_F(ImpactsTest, OnlyObstaclesAndAttacksHurt) {
    Load();
    Play();
    ObstacleAhead(6.f, "Obstacle");  // a bomb's target, not something that hurts
    Frames(40);
    EXPECT_FALSE(mecha()->getHit());
    EXPECT_EQ(mecha()->life(), 2);

    // An attack is a trigger volume that hurts when the mecha enters it.
    GameObject* attack = GameObject::Create("Attack", mapT());
    attack->SetTag("Attack");
    attack->transform()->SetPosition({0, 3, 6});
    auto* box = attack->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize({6, 6, 2});
    ASSERT_TRUE(RunToHit());
    EXPECT_TRUE(Played("CrashMachine"));
}

TEST_F(ImpactsTest, PickupsCountIntoTheMenuAndHide) {
    MapSpec spec;
    spec.children = Instance("Prefabs/ItemBomb", {0, 1.5f, 5}, {1, 1, 1}, "BombPickup") + ", " +
                    Instance("Prefabs/ItemCharge", {0, 1.5f, 10}, {1, 1, 1}, "ChargePickup") + ", " +
                    Instance("Prefabs/ItemCharge", {0, 1.5f, 15}, {1, 1, 1}, "ChargePickup2");
    Load(spec);
    Play();
    GameObject* bomb = mapT()->Find("BombPickup")->gameObject();
    ASSERT_TRUE(RunUntil([&] { return !bomb->activeSelf(); }, 2));
    EXPECT_EQ(menu()->bomb(), 1);
    EXPECT_EQ(menu()->CounterBomb->text(), "1");
    EXPECT_TRUE(Played("Pickup"));
    bool fx = false;
    for (Transform* c : mapT()->children()) fx = fx || c->gameObject()->name() == "FxPickup";
    EXPECT_TRUE(fx) << "the pickup effect under the map";
    Frames(5);
    EXPECT_GT(menu()->CounterBomb->transform()->localScale().x, 1.01f) << "the counter pulses";
    Frames(20);
    EXPECT_NEAR(menu()->CounterBomb->transform()->localScale().x, 1, 1e-4);
    ASSERT_TRUE(RunUntil([&] { return !mapT()->Find("ChargePickup2")->gameObject()->activeSelf(); }, 4));
    EXPECT_EQ(menu()->charge(), 2);
    EXPECT_EQ(menu()->bomb(), 1);
    EXPECT_EQ(menu()->CounterCharge->text(), "2");
    EXPECT_FALSE(mecha()->getHit()) << "pickups do not hurt";
}

// A hit less than 2 s before the win zone: the level ends while the two layers ignore each other. The
// next level's mecha lets obstacles hit again.
TEST_F(ImpactsTest, RecoveryCutShortByAWinDoesNotLeaveTheNextLevelUntouchable) {
    MapSpec spec;
    spec.speed = 20;  // so that the knock-back does not carry the win zone out of reach for 2 s
    spec.children = Instance("Prefabs/WinZone", {0, 0, 20});
    Load(spec);
    Play();
    ObstacleAhead(8);
    ASSERT_TRUE(RunToHit());
    EXPECT_TRUE(RecoveryOn());
    ASSERT_TRUE(RunUntil([this] { return game()->state() == Game::States::Win; }, 1.9f))
        << "the win zone is reached during the recovery";
    Frames(120);
    EXPECT_TRUE(RecoveryOn()) << "the recovery's end found the game no longer playing";

    NextLevel({});
    EXPECT_FALSE(RecoveryOn());
    Play();
    ObstacleAhead();
    EXPECT_TRUE(RunToHit()) << "obstacles hit the new mecha";
    EXPECT_TRUE(Played("CrashMachine"));
}

namespace {
// Over the cockpit, or between it and the camera above and behind it: what is drawn there covers it.
bool OverTheCockpit(glm::vec3 p, float reach) {
    return std::abs(p.x) < 3.5f + reach && p.y + reach > 7.5f && p.z - reach < 4.05f && p.z + reach > -40.f;
}
}  // namespace

// A charge through a cluster of crates flings them at the camera; none is drawn over the cockpit. The
// smoke after a hit stays out of the cockpit too.
TEST_F(ImpactsTest, FlungCratesAndSmokeNeverCoverTheCockpit) {
    MapSpec fast;
    fast.speed = 4;
    Load(fast);
    Play();
    std::vector<GameObject*> crates;
    for (int row = 0; row < 3; ++row)
        for (int i = -3; i <= 3; ++i)
            crates.push_back(AddObstacle({float(i) * 2.4f, 4.5f, 12.f + 2.4f * float(row)}, {2.2f, 9, 2.2f},
                                         "Prefabs/Crate"));
    player()->ChargeSpeed(1);
    int flung = 0, drawnOver = 0;
    for (int f = 0; f < 60; ++f) {
        Frames(1);
        for (GameObject* c : crates) {
            if (c->GetComponent<Collider>()->enabled()) continue;
            ++flung;
            auto* r = c->GetComponent<MeshRenderer>();
            float reach = 0.5f * std::max({c->transform()->lossyScale().x, c->transform()->lossyScale().z});
            if (r && r->enabled() && OverTheCockpit(c->transform()->position(), reach)) ++drawnOver;
        }
    }
    EXPECT_GT(flung, 0) << "the charge smashed the crates";
    EXPECT_EQ(drawnOver, 0);

    // Smoke: the first damaging hit shows it; its puffs stay out from over the cockpit.
    mecha()->charge = false;
    Frames(60);
    mecha()->ImpactDamage();
    ASSERT_TRUE(mecha()->Smoke->activeSelf());
    int puffs = 0, over = 0;
    std::vector<ParticleVertex> live;
    for (int f = 0; f < 150; ++f) {
        Frames(1);
        for (ParticleSystem* ps : mecha()->Smoke->GetComponentsInChildren<ParticleSystem>()) {
            live.clear();
            ps->GetParticles(live);
            for (const ParticleVertex& v : live) {
                ++puffs;
                if (OverTheCockpit(v.position, v.size * 0.5f)) ++over;
            }
        }
    }
    EXPECT_GT(puffs, 100);
    EXPECT_EQ(over, 0);
}

// A charge through breakable walls scatters their pieces towards the camera: none is drawn over the
// cockpit either.
TEST_F(ImpactsTest, BrokenWallPiecesNeverCoverTheCockpit) {
    MapSpec fast;
    fast.speed = 4;
    Load(fast);
    Play();
    std::vector<GameObject*> walls;
    for (int i = -1; i <= 1; ++i)
        walls.push_back(AddObstacle({float(i) * 8.4f, 0.f, 12.f}, {1, 1, 1}, "Prefabs/Wall"));
    player()->ChargeSpeed(1);
    int pieces = 0, drawnOver = 0;
    for (int f = 0; f < 90; ++f) {
        Frames(1);
        for (GameObject* w : walls)
            for (MeshRenderer* r : w->GetComponentsInChildren<MeshRenderer>()) {
                GameObject* piece = r->gameObject();
                if (!piece->activeInHierarchy() || !piece->GetComponent<Rigidbody>() ||
                    piece->transform()->parent() == w->transform())
                    continue;  // the whole wall's model, not a piece
                ++pieces;
                float reach = 0.5f * glm::length(piece->transform()->lossyScale());
                if (r->enabled() && OverTheCockpit(piece->transform()->position(), reach)) ++drawnOver;
            }
    }
    EXPECT_GT(pieces, 0) << "the charge broke the walls";
    EXPECT_EQ(drawnOver, 0);
}

// What hits is what the mecha looks like: a block beside the cockpit that a sidestep pushes into the
// mecha's side hits it exactly when it overlaps the visible mecha front to back (the cockpit's floor is
// its widest and deepest part), and not when it has passed it by a little or is still a little ahead.
TEST_F(ImpactsTest, ASidestepHitsExactlyWhatOverlapsTheVisibleMecha) {
    struct Case {
        const char* name;
        float farFace;  // the block's +z face, from the mecha's visible back (negative: behind it)
        bool hit;
    };
    MapSpec still;
    still.speed = 0;  // the map does not come nearer: only the sidestep moves it
    Load(still);
    Transform* floor = mecha()->transform()->Find("Cockpit/Floor");
    ASSERT_TRUE(floor);
    const float halfDepth = floor->lossyScale().z / 2, halfWidth = floor->lossyScale().x / 2;
    const Case cases[] = {
        {"passed the back by 0.3", -0.3f, false},
        {"0.3 short of the back", 0.3f, true},
        {"beside the middle", halfDepth + 1, true},
        {"0.3 over the front", 2 * halfDepth + 2 - 0.3f, true},
        {"0.3 ahead of the front", 2 * halfDepth + 2 + 0.3f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextLevel(still);
        Play();
        // A block 2 deep, 0.5 to the mecha's left, standing on the ground and taller than the cockpit.
        float z = -halfDepth + c.farFace - 1;
        AddObstacle({-halfWidth - 1 - 0.5f, 5, z}, {2, 10, 2});
        Frames(2);
        ASSERT_FALSE(mecha()->getHit());
        Station("LeverL")->PushButton(true, false);  // the map moves right: the block comes at the side
        bool hit = RunUntil([this] { return mecha()->getHit(); }, 1.f);
        Station("LeverL")->PushButton(false, false);
        EXPECT_EQ(hit, c.hit);
        Frames(25);  // the knock-back of a hit is over before the next level
    }
}
