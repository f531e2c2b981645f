// Bonuses on the real game: games left counted at each end, kept for good only with -1, the level's
// exclusions, what each kind switches on and off, and the shipped catalogue and maps.
#include <filesystem>
#include <set>

#include "core/scene_fixture.h"
#include "hazards/rocks.h"
#include "modules/bonusmodule.h"
#include "platform/anim/particle_system.h"
#include "platform/data/playerprefs.h"
#include "platform/render/sprite.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

using namespace Varnholt;
using namespace platform;
using flowtest::SceneTest;
using flowtest::States;

namespace {

struct BonusTest : SceneTest {
    BonusModule* module() const { return BonusModule::Instance(); }
    Bonus* bonus(const std::string& key) const {
        for (auto& b : module()->live())
            if (b && b->key == key) return b.get();
        return nullptr;
    }
    Mecha* mecha() const { return player()->mecha(); }
    MenuGame* hud() const { return game()->menuGame.get(); }
    // One game: play, then end it (lost or won) and go back to Home, as the menus' buttons do.
    void EndGame(States end = States::Lose) {
        game()->SetState(end);
        Frames(1);
        game()->SetState(States::Home);
        Frames(1);
    }
    int Drones() const {
        int n = 0;
        for (auto* d : player()->GetComponentsInChildren<DroneBomb>(true))
            if (!d->gameObject()->destroyPending()) ++n;
        return n;
    }
    void Exclude(std::vector<std::string> keys) {
        auto* ex = game()->map()->gameObject()->AddComponent<ExcludeBonus>();
        ex->bonuses = std::move(keys);
        BonusModule::Reset();
    }
};

}  // namespace

TEST_F(BonusTest, GamesLeftCountDownAtEachEndAndOnlyForGoodSurvivesARelaunch) {
    struct Case {
        const char* name;
        int persistence;
        bool relaunch;            // quit and start again before playing
        std::vector<bool> games;  // the bonus switched on in each game that follows
        int left;                 // games left after them
        int stored;               // what the store holds for its key (0: nothing)
    } cases[] = {
        {"two games", 2, false, {true, true, false}, 0, 0},
        {"two games, won", 2, false, {true, true, false}, 0, 0},
        {"for good", BonusModule::FULLY_UNLOCK, true, {true, true, true}, -1, -1},
        {"two games, relaunched", 2, true, {false}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRun(2);
        BonusModule::UnlockBonus("SHIELD", c.persistence);
        if (c.relaunch) {
            EndRun();
            StartRun(0);
        }
        States end = std::string(c.name).find("won") != std::string::npos ? States::Win : States::Lose;
        for (size_t g = 0; g < c.games.size(); ++g) {
            SCOPED_TRACE(g + 1);
            EXPECT_EQ(BonusModule::IsBonusActive("SHIELD"), c.games[g]);
            Play();
            EXPECT_EQ(mecha()->shield, c.games[g]);
            EXPECT_EQ(bool(mecha()->ShieldObject), c.games[g]);
            EndGame(end);
        }
        EXPECT_EQ(bonus("SHIELD")->persistence, c.left);
        EXPECT_EQ(PlayerPrefs::GetInt("BONUSSHIELD", 0), c.stored);
        EndRun();
        std::filesystem::remove_all(dir);
    }
}

TEST_F(BonusTest, StoredValuesOtherThanForGoodAndUnknownKeysAreIgnored) {
    PlayerPrefs::Open(dir.string());
    PlayerPrefs::SetInt("BONUSDRONE", 3);  // only -1 is ever written: anything else is not a bonus
    PlayerPrefs::SetInt("BONUSSHIELD", -1);
    PlayerPrefs::Close();
    StartRun(2);
    EXPECT_EQ(bonus("DRONE")->persistence, 0);
    EXPECT_EQ(bonus("SHIELD")->persistence, -1);
    // A key no bonus has writes the for-good key when asked and changes no bonus.
    BonusModule::UnlockBonus("NOT_A_BONUS", -1);
    EXPECT_EQ(PlayerPrefs::GetInt("BONUSNOT_A_BONUS", 0), -1);
    EXPECT_FALSE(BonusModule::IsBonusActive("NOT_A_BONUS"));
    EXPECT_EQ(BonusModule::GetActiveBonuses().size(), 1u);
    EXPECT_EQ(BonusModule::GetInactiveBonuses().size(), module()->live().size() - 1);
}

TEST_F(BonusTest, AnExcludedBonusIsSwitchedOffAndNotOnButStillCountsDown) {
    StartRun(2);
    BonusModule::UnlockBonus("SHOCKWAVE", 2);
    BonusModule::UnlockBonus("SHIELD", 2);
    Exclude({"SHOCKWAVE"});
    EXPECT_FALSE(BonusModule::IsBonusActive("SHOCKWAVE"));
    auto active = BonusModule::GetActiveBonuses();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0]->key, "SHIELD");
    for (Bonus* b : BonusModule::GetInactiveBonuses()) EXPECT_NE(b->key, "SHOCKWAVE");
    mecha()->shockwave = true;  // as if it were still on
    Play();
    EXPECT_FALSE(mecha()->shockwave);
    EXPECT_TRUE(mecha()->shield);
    EndGame();
    EXPECT_EQ(bonus("SHOCKWAVE")->persistence, 1);
    // The next level excludes nothing: the one game left is played with it.
    Play();
    EXPECT_TRUE(mecha()->shockwave);
}

TEST_F(BonusTest, StartingPlaySwitchesTheChargeBonusOffEvenWhenItWasNotOn) {
    StartRun(2);
    hud()->chargeInfini = true;
    for (Component* c : {(Component*)hud()->ImageInfini.get(), (Component*)hud()->bImageCharge.get()})
        c->gameObject()->SetActive(true);
    hud()->CounterCharge->gameObject()->SetActive(false);
    Play();
    EXPECT_FALSE(hud()->chargeInfini);
    EXPECT_FALSE(hud()->ImageInfini->gameObject()->activeSelf());
    EXPECT_FALSE(hud()->bImageCharge->gameObject()->activeSelf());
    EXPECT_TRUE(hud()->CounterCharge->gameObject()->activeSelf());
    EXPECT_FALSE(hud()->bCharge->IsInteractable()) << "no charges, no bonus";
}

TEST_F(BonusTest, TheChargeBonusGivesEndlessChargesAndItsEndShowsTheCounterAgain) {
    StartRun(2);
    BonusModule::UnlockBonus("ENDLESS_CHARGE", 1);
    ParticleSystem* mechaFx = player()->EffectFx.get();
    Play();
    EXPECT_TRUE(hud()->chargeInfini);
    EXPECT_TRUE(hud()->ImageInfini->gameObject()->activeInHierarchy());
    EXPECT_TRUE(hud()->bImageCharge->gameObject()->activeInHierarchy());
    EXPECT_FALSE(hud()->CounterCharge->gameObject()->activeSelf());
    EXPECT_TRUE(hud()->bCharge->IsInteractable());
    ASSERT_TRUE(player()->EffectFx);
    EXPECT_NE(player()->EffectFx.get(), mechaFx);
    EXPECT_TRUE(player()->EffectFx->transform()->IsChildOf(mecha()->transform()));
    // Charges that cost nothing: the counter stays at 0 after one.
    Frames(1);
    hud()->bCharge->onClick.Invoke();
    EXPECT_TRUE(mecha()->charge);
    EXPECT_EQ(hud()->charge(), 0);
    EndGame();
    // The game after: the bonus is over, charges are counted and the counter is back.
    Play();
    EXPECT_FALSE(hud()->chargeInfini);
    EXPECT_TRUE(hud()->CounterCharge->gameObject()->activeInHierarchy());
    EXPECT_FALSE(hud()->ImageInfini->gameObject()->activeInHierarchy());
    EXPECT_FALSE(hud()->bCharge->IsInteractable());
}

TEST_F(BonusTest, TheDroneHoversAboveThePilotOnlyWhileItsBonusIsOn) {
    StartRun(2);
    BonusModule::UnlockBonus("DRONE", 2);
    for (int g = 1; g <= 3; ++g) {
        SCOPED_TRACE(g);
        Play();
        Frames(1);
        int expected = g <= 2 ? 1 : 0;
        ASSERT_EQ(Drones(), expected);
        if (expected) {
            auto* d = player()->character->GetComponentInChildren<DroneBomb>();
            ASSERT_TRUE(d);
            glm::vec3 above = d->transform()->position() - player()->character->transform()->position();
            EXPECT_NEAR(above.y, 6, 1e-3);
            EXPECT_NEAR(glm::length(glm::vec2(above.x, above.z)), 0, 1e-3);
        }
        EndGame();
        EXPECT_EQ(Drones(), 0) << "the game's end takes the drone away";
    }
    // Unlocked for good: every game has its one drone, also when play starts again without an end.
    BonusModule::UnlockBonus("DRONE", BonusModule::FULLY_UNLOCK);
    Play();
    Frames(1);
    EXPECT_EQ(Drones(), 1);
    game()->SetState(States::Home);  // back from the HUD: no drone over Home, then play again
    Frames(1);
    EXPECT_EQ(Drones(), 0);
    Play();
    Frames(1);
    EXPECT_EQ(Drones(), 1);
}

TEST_F(BonusTest, EachKindActsOnThePilotAndTheMechaOnlyInItsGames) {
    StartRun(2);
    float plainSpeed = 0;
    Play();
    plainSpeed = player()->speed;
    EXPECT_FALSE(mecha()->invincible || mecha()->shockwave || mecha()->shield || player()->characterFaster);
    EndGame();
    for (const char* key : {"FAST_PILOT", "INVINCIBLE", "SHOCKWAVE"}) BonusModule::UnlockBonus(key, 1);
    Play();
    EXPECT_TRUE(player()->characterFaster);
    EXPECT_FLOAT_EQ(player()->speed, 2 * plainSpeed);
    EXPECT_TRUE(mecha()->invincible);
    EXPECT_TRUE(mecha()->shockwave);
    int sparkles = 0;
    for (auto* p : mecha()->GetComponentsInChildren<ParticleSystem>())
        if (p->gameObject()->name().find("FxInvincible") != std::string::npos) ++sparkles;
    EXPECT_EQ(sparkles, 1);
    EndGame();
    Play();
    EXPECT_FALSE(player()->characterFaster);
    EXPECT_FLOAT_EQ(player()->speed, plainSpeed);
    EXPECT_FALSE(mecha()->invincible);
    EXPECT_FALSE(mecha()->shockwave);
}

TEST_F(BonusTest, AShieldBubbleTakesOneHitForTheMecha) {
    StartRun(3);  // a map whose end is far away
    BonusModule::UnlockBonus("SHIELD", 1);
    Play();
    ASSERT_TRUE(mecha()->ShieldObject);
    Frames(40);  // the bubble pulses between its own size and 16
    float s = mecha()->ShieldObject->transform()->localScale().x;
    EXPECT_GT(s, 15.f);
    EXPECT_LE(s, 16.f);
    int life = mecha()->life();
    mecha()->ImpactDamage();
    EXPECT_FALSE(mecha()->ShieldObject->activeSelf());
    EXPECT_EQ(state(), States::Playing);
    Frames(int(Mecha::kRecoveryTime / flowtest::kDt) + 5);
    EXPECT_FALSE(mecha()->shield);
    EXPECT_EQ(mecha()->life(), life) << "the shield took the hit";
}

// The shipped content: six kinds with distinct keys and generated icons, and maps whose exclusions name
// bonuses that exist.
TEST(BonusContent, TheCatalogueAndTheMapsExclusionsAgree) {
    game_test::ResetGameRegistry();
    auto engine = std::make_unique<Engine>();
    ASSERT_TRUE(LoadScene("Scenes/Main"));
    BonusModule* m = BonusModule::Instance();
    ASSERT_TRUE(m);
    std::set<std::string> keys, kinds;
    for (auto& b : m->live()) {
        keys.insert(b->key);
        kinds.insert(b->typeName());
        EXPECT_TRUE(Resources::Exists<Sprite>(b->sprite)) << b->sprite;
    }
    EXPECT_EQ(keys.size(), 6u);
    EXPECT_EQ(kinds, (std::set<std::string>{"CharacterFaster", "Charge", "Drone", "Invincible", "Shield",
                                            "Shockwave"}));
    int excluding = 0;
    for (int i = 0; i < 20; ++i) {
        PrefabRef map = Resources::Load<Prefab>("Maps/Map" + std::to_string(i));
        ASSERT_TRUE(map);
        GameObject* copy = Instantiate(map);
        if (auto* ex = copy->GetComponent<ExcludeBonus>()) {
            ++excluding;
            EXPECT_FALSE(ex->bonuses.empty());
            for (auto& k : ex->bonuses) EXPECT_TRUE(keys.count(k)) << "Map" << i << " excludes " << k;
        }
        DestroyImmediate(copy);
    }
    EXPECT_GE(excluding, 2);
}
