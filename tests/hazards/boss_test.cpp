// The boss on the real engine, from its prefab on a boss map: how many hits kill it and what its death
// does, the red bar's delay, the attack rhythm, hits outside play, the earthquake and the chase.
#include "hazards/boss.h"
#include "hazards/layers.h"
#include "pilot/pilot_world.h"
#include "platform/physics/physics.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"

using namespace platform;
using namespace Varnholt;
using namespace pilot_test;

namespace {

class BossTest : public PilotWorld {
  protected:
    // A boss map: the boss 12 ahead on its arena, facing the mecha.
    void LoadBoss(const std::string& fields = "", float speed = 0, float z = 12) {
        MapSpec spec;
        spec.boss = true;
        spec.speed = speed;
        spec.fields = "\"isBoss\": true" + (fields.empty() ? "" : ", " + fields);
        spec.children = "{\"prefab\": \"Prefabs/Boss\", \"position\": [0, 0, " + std::to_string(z) +
                        "], \"rotation\": [0, 180, 0]}";
        Load(spec);
    }
    Boss* boss() const { return map()->GetComponentInChildren<Boss>(true); }
    // A "Destroyer" trigger parked out of the way; Poke moves it into the boss and out again.
    void MakeProbe() {
        GameObject* go = GameObject::Create("Probe");
        go->SetTag("Destroyer");
        go->SetLayer(HazardLayers::kProjectiles);
        go->transform()->SetPosition(kAway);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetIsKinematic(true);
        go->AddComponent<BoxCollider>()->SetIsTrigger(true);
        _probe = go;
    }
    void Poke() {
        _probe->transform()->SetPosition(boss()->transform()->position() + glm::vec3(0, 9, 0));
        Frames(1);
        _probe->transform()->SetPosition(kAway);
        Frames(1);
    }
    int MapCopies(const std::string& name) const {
        int n = 0;
        for (Transform* c : mapT()->children())
            n += c->gameObject()->name() == name && !c->gameObject()->destroyPending();
        return n;
    }
    bool InState(const char* name) const {
        Animator* a = boss()->anim();
        return a->GetCurrentStateInfo().IsName(name) || a->GetNextStateInfo().IsName(name);
    }
    static constexpr glm::vec3 kAway{60, 0, -60};
    Ref<GameObject> _probe;
};

}  // namespace

// Forty contacts of 2.5 kill a default boss on the fortieth, and a skip's 10000 at once; either way "Dead"
// plays once, explosions go off every 0.1 s for 3 s, the boss is blown up and hidden, and the level is won
// 6 s after the killing blow. Blows after death change nothing.
TEST_F(BossTest, ContactsOrASkipKillItAndTheLevelIsWonSixSecondsLater) {
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skip" : "contacts");
        LoadBoss();
        MakeProbe();
        Play();
        Boss* b = boss();
        ASSERT_TRUE(b && b->anim() && b->BarBlue && b->BarRed && b->rectHP);
        if (skip) {
            menu()->SkipLevel();
        } else {
            for (int i = 0; i < 39; ++i) Poke();
            EXPECT_FLOAT_EQ(b->life, 2.5f);
            EXPECT_FALSE(b->isDead);
            EXPECT_NEAR(b->BarBlue->fillAmount(), 0.025f, 1e-4f);
            _probe->transform()->SetPosition(b->transform()->position() + glm::vec3(0, 9, 0));
            Frames(1);
        }
        ASSERT_TRUE(b->isDead);
        float died = Time::time();
        float lifeAtDeath = b->life;
        Frames(2);
        EXPECT_TRUE(InState("Dead"));
        // More blows, once the killing blow's shake is over: no more life taken, no second death, and the
        // bar neither shakes nor counts a new hit.
        Frames(30);
        ASSERT_FALSE(Tween::IsTweening(b->rectHP.get()));
        const float lastHit = b->TimerDecrease;
        b->LostLife(2.5f);
        Frames(1);
        EXPECT_EQ(b->life, lifeAtDeath);
        EXPECT_EQ(b->TimerDecrease, lastHit);
        EXPECT_FALSE(Tween::IsTweening(b->rectHP.get()));
        ASSERT_TRUE(RunUntil([&] { return !b->gameObject()->activeSelf(); }, 3.2f));
        EXPECT_NEAR(Time::time() - died, 3, 0.05f);
        EXPECT_EQ(game()->state(), Game::States::Playing);
        ASSERT_TRUE(RunUntil([&] { return game()->state() == Game::States::Win; }, 3.2f));
        EXPECT_NEAR(Time::time() - died, 6, 0.05f);
    }
}

TEST_F(BossTest, DeathExplosionsEveryTenthOfASecondThenOneBigBlast) {
    LoadBoss();
    Play();
    Boss* b = boss();
    b->LostLife(10000);
    Frames(100);  // 2 s
    int small = MapCopies("FxBossExplosion");
    EXPECT_GE(small, 5) << "one every 0.1 s, each gone within 0.8 s";
    ASSERT_TRUE(RunUntil([&] { return !b->gameObject()->activeSelf(); }, 1.2f));
    bool big = false;
    for (Transform* c : mapT()->children())
        big |= c->gameObject()->name() == "FxBossExplosion" && c->localScale().x == 14.f;
    EXPECT_TRUE(big);
    EXPECT_TRUE(Played("ChargeShot"));
}

// The red bar stays until 1 s after the latest hit, then slides to the blue one in 0.5 s.
TEST_F(BossTest, TheRedBarFollowsOneSecondAfterTheLatestHit) {
    LoadBoss();
    Play();
    Boss* b = boss();
    b->LostLife(10);
    Frames(45);  // 0.9 s
    EXPECT_FLOAT_EQ(b->BarRed->fillAmount(), 1.f);
    b->LostLife(10);  // postpones it
    Frames(45);
    EXPECT_FLOAT_EQ(b->BarRed->fillAmount(), 1.f) << "1.8 s after the first hit, 0.9 s after the second";
    EXPECT_FLOAT_EQ(b->BarBlue->fillAmount(), 0.8f);
    Frames(40);  // 1.7 s after the second
    EXPECT_NEAR(b->BarRed->fillAmount(), 0.8f, 0.01f);
}

// The first attack comes 2 s after play starts, then one every delayAttack; with no attacks listed the
// rhythm advances all the same and the boss stays idle.
TEST_F(BossTest, AttacksComeTwoSecondsInThenEveryDelay) {
    for (bool none : {false, true}) {
        SCOPED_TRACE(none ? "no attacks" : "attacks");
        LoadBoss();
        Boss* b = boss();
        if (none) b->attackType.clear();
        Play();
        mecha()->invincible = true;  // the attacks land: the run goes on
        float start = Time::time();
        std::vector<float> attacks;
        float last = b->Timeattack;
        bool attacked = false;
        for (int i = 0; i < 560; ++i) {  // 11.2 s
            Frames(1);
            if (b->Timeattack != last && i > 0) attacks.push_back(Time::time() - start);
            last = b->Timeattack;
            attacked |= InState("Swipe") || InState("Slam");
        }
        ASSERT_EQ(attacks.size(), 3u);
        // "Exceeds" waits for the frame after the due time: a frame (0.02 s) late per attack at most.
        EXPECT_NEAR(attacks[0], 2, 0.05f);
        EXPECT_NEAR(attacks[1], 6, 0.05f);
        EXPECT_NEAR(attacks[2], 10, 0.08f);
        EXPECT_EQ(attacked, !none);
    }
}

// Before play a "Destroyer" contact still sparks and sounds, but takes no life.
TEST_F(BossTest, HitsOutsidePlayingOnlySparkAndSound) {
    LoadBoss();
    MakeProbe();
    ForgetSounds();
    ASSERT_EQ(game()->state(), Game::States::Home);
    Poke();
    EXPECT_FLOAT_EQ(boss()->life, 100);
    EXPECT_FALSE(boss()->isDecrease);
    EXPECT_EQ(MapCopies("FxBossHit"), 1);
    EXPECT_TRUE(Played("Hit1") || Played("Hit2") || Played("Hit3"));
}

// The earthquake's sixth ring, 1.5 s after it starts, is one hit for a walking mecha and none for a flying
// one; its six rings of eight pieces come and go.
TEST_F(BossTest, TheEarthquakeHitsOnlyAWalkingMechaOnceAfterOnePointFiveSeconds) {
    for (bool fly : {false, true}) {
        SCOPED_TRACE(fly ? "flying" : "walking");
        LoadBoss();
        boss()->attackType.clear();  // no earthquakes but this one
        Play();
        if (fly) player()->StartFly(false);
        Frames(5);
        auto* ev = boss()->GetComponentInChildren<BossEvent>();
        ASSERT_TRUE(ev && ev->Earthquake);
        ev->CallMethod("EarthquakeEvent");
        Frames(74);  // 1.48 s
        EXPECT_FALSE(mecha()->getHit());
        Frames(2);
        EXPECT_EQ(mecha()->getHit(), !fly);
        int pieces = 0;
        for (GameObject* r : engine().scene().rootGameObjects())
            pieces += r->name() == "FxEarthquake" && !r->destroyPending();
        EXPECT_GT(pieces, 8);
        Frames(150);
        pieces = 0;
        for (GameObject* r : engine().scene().rootGameObjects())
            pieces += r->name() == "FxEarthquake" && !r->destroyPending();
        EXPECT_EQ(pieces, 0) << "each piece goes after 2 s";
        EXPECT_EQ(mecha()->life(), fly ? 2 : 1);
    }
}

// In a chase the boss walks at 6 a second along its forward, and goes on walking while it dies.
TEST_F(BossTest, AChasingBossWalksOnWhileItDies) {
    LoadBoss("\"chase\": true", -5, 45);
    Play();
    Boss* b = boss();
    EXPECT_TRUE(b->anim()->GetBool("Walk"));
    float z0 = b->transform()->localPosition().z;
    Frames(50);
    EXPECT_NEAR(z0 - b->transform()->localPosition().z, 6, 0.2f);
    b->LostLife(10000);
    z0 = b->transform()->localPosition().z;
    Frames(100);
    EXPECT_TRUE(b->isDead);
    EXPECT_NEAR(z0 - b->transform()->localPosition().z, 12, 0.3f);
}

// A lever turns the arena, in a chase too; the chasing boss still comes at the mecha instead of walking off
// along the turned heading (out of every weapon's reach for good, a level that could not end).
TEST_F(BossTest, AChasingBossComesAtTheMechaWhenTheArenaIsTurned) {
    for (float turn : {0.f, 30.f, -60.f}) {
        SCOPED_TRACE(turn);
        LoadBoss("\"chase\": true", -5, 45);
        Play();
        // As a lever's turn of an arena centred on the boss leaves it: in place, its heading turned.
        Transform* t = boss()->transform();
        t->SetLocalEulerAngles(t->localEulerAngles() + glm::vec3(0, turn, 0));
        auto flat = [](glm::vec3 v) { return glm::vec2(v.x, v.z); };
        float d0 = glm::length(flat(boss()->transform()->position()));
        Frames(250);  // 5 s
        glm::vec3 p = boss()->transform()->position();
        EXPECT_LT(glm::length(flat(p)), d0 - 3) << "it came closer to the mecha (at least 1 a second)";
        glm::vec2 heading = glm::normalize(flat(boss()->transform()->forward()));
        EXPECT_GT(glm::dot(heading, glm::normalize(-flat(p))), 0.95f) << "it faces the mecha";
    }
}

// A charge at the boss is a ram: the boss takes a hit where its body meets the mecha's front and is never
// carried past it (behind the mecha no weapon would reach it again); the mecha bounces back and rams again
// while the charge lasts, and afterwards stands where the map's own speed keeps it.
TEST_F(BossTest, AChargeRamsTheBossAndNeverCarriesItPast) {
    struct Case {
        const char* name;
        std::string fields;
        float speed, z;
        int rams;  // at least, in 2 s of charge (the chasing boss is farther away)
    } cases[] = {{"standing", "", 0, 12, 3}, {"chase", "\"chase\": true", -5, 45, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadBoss(c.fields, c.speed, c.z);
        boss()->attackType.clear();
        Play();
        Boss* b = boss();
        float mapZ = mapT()->position().z, start = Time::time();
        player()->ChargeSpeed(2);
        float nearest = 1e9f;
        for (int i = 0; i < 100; ++i) {  // 2 s
            Frames(1);
            nearest = std::min(nearest, b->GetComponent<Collider>()->bounds().min().z);
        }
        EXPECT_FALSE(mecha()->charge);
        EXPECT_GT(nearest, 0) << "the boss's body never reaches past the mecha's centre";
        EXPECT_LE(b->life, 100 - float(c.rams) * Boss::kContactDamage) << "rams again while the charge lasts";
        Frames(50);
        // Back where the map's own speed keeps it (moving away at 5 in the chase).
        EXPECT_NEAR(mapT()->position().z, mapZ - c.speed * (Time::time() - start), 0.15f);
    }
}

// In a chase the mecha backs away, faster while it flies, but never farther from the boss than the boss
// started: a long flight would otherwise leave the boss out of the gun's range for good. On the ground it
// closes in again.
TEST_F(BossTest, AChaseNeverLetsTheMechaOutrunTheBoss) {
    LoadBoss("\"chase\": true", -5, 45);
    boss()->attackType.clear();
    Play();
    Boss* b = boss();
    float start = b->transform()->position().z;
    player()->StartFly(true);
    float farthest = 0;
    for (int i = 0; i < 500; ++i) {  // 10 s
        Frames(1);
        farthest = std::max(farthest, b->transform()->position().z);
    }
    EXPECT_LE(farthest, start + 0.05f);
    EXPECT_GT(farthest, start - 1) << "flying, the mecha keeps the boss at its distance";
    player()->EndFly(false);
    Frames(50);  // landed
    float z = b->transform()->position().z;
    Frames(100);  // 2 s at 1 a second nearer
    EXPECT_NEAR(z - b->transform()->position().z, 2, 0.2f);
}

// A chasing boss that catches up with the mecha pushes it along, its body at the mecha's front, and never
// walks through it (behind the mecha it would be out of every weapon's reach): caught, the mecha is within
// the boss's reach and is beaten.
TEST_F(BossTest, ACaughtUpChasingBossPushesTheMechaAlongAndBeatsIt) {
    LoadBoss("\"chase\": true", -5, 12);
    boss()->attackType.clear();  // no blows: only being caught
    Play();
    Boss* b = boss();
    float nearest = 1e9f;
    for (int i = 0; i < 500 && game()->state() == Game::States::Playing; ++i) {  // 10 s at most
        Frames(1);
        nearest = std::min(nearest, b->GetComponent<Collider>()->bounds().min().z);
    }
    EXPECT_GT(nearest, 1.1f) << "a frame's walk at most into the mecha's front";
    EXPECT_LT(nearest, 1.6f) << "caught up";
    EXPECT_EQ(game()->state(), Game::States::Lose);
}
