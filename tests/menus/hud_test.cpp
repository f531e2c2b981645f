// The in-game HUD on the real game: ability buttons, counters, cool-downs, keys, back and skip, and the
// skills that change them.
#include "core/scene_fixture.h"
#include "hazards/boss.h"
#include "levels/skill.h"
#include "pilot/activator.h"
#include "platform/anim/animator.h"
#include "platform/input/input.h"
#include "platform/services/simulatedads.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/uisystem.h"

using namespace Varnholt;
using namespace platform;
using flowtest::kDt;
using flowtest::SceneTest;
using flowtest::States;

namespace {

struct HudTest : SceneTest {
    MenuGame* hud() const { return game()->menuGame.get(); }
    Mecha* mecha() const { return player()->mecha(); }
    GameUtils::AdsManager* ads() const { return vh()->adsManager.get(); }

    // A press of an ability or back button: a finger's tap on it, or its desktop key.
    struct Press {
        const char* button;
        const char* key;
    };
    // A press that reaches nothing (a hidden button) is no failure: that is what some cases check.
    void Do(const Press& p, bool byKey) {
        if (byKey)
            engine->System<Input>().KeyPress(p.key);
        else
            engine->System<UISystem>().ClickByName(p.button);
        Frames(2);
    }
    void Give(bool bombs, int n) {
        for (int i = 0; i < n; ++i)
            hud()->IncrementBombFire(bombs ? hud()->CounterBomb.get() : hud()->CounterCharge.get(), bombs);
    }
    // A pickup of this kind a few metres ahead of the mecha, carried into it by the map.
    GameObject* DropPickup(const char* prefab) {
        return Instantiate(Resources::Load<Prefab>(prefab), {0, 1.5f, 3}, glm::quat(1, 0, 0, 0),
                           game()->map()->transform());
    }
    // Seconds until pred() holds (checked after each frame), or -1.
    float TimeUntil(const std::function<bool()>& pred, float limit) {
        for (float t = kDt; t <= limit; t += kDt) {
            Frames(1);
            if (pred()) return t;
        }
        return -1;
    }
    bool Pilot(const char* state) const {
        Animator* a = player()->animator();
        return a && (a->GetCurrentStateInfo().IsName(state) || a->GetNextStateInfo().IsName(state));
    }
    int ObjectsNamedUnder(Transform* t, const std::string& name) const {
        int n = t->gameObject()->name() == name;
        for (int i = 0; i < t->childCount(); ++i) n += ObjectsNamedUnder(t->GetChild(i), name);
        return n;
    }
};

const HudTest::Press kBomb{"bBomb", "Space"}, kCharge{"bCharge", "C"}, kBack{"bBack", "Escape"};

}  // namespace

TEST_F(HudTest, TheBombButtonHidesWithoutBombsAndAPickupShowsItWithSoundAndPulse) {
    StartRun();
    Play();
    Frames(1);
    EXPECT_FALSE(hud()->bBomb->gameObject()->activeSelf());
    EXPECT_FALSE(hud()->bBomb->interactable());
    EXPECT_TRUE(hud()->bCharge->gameObject()->activeSelf()) << "the charge button stays visible";
    EXPECT_FALSE(hud()->bCharge->IsInteractable());

    DropPickup("Prefabs/ItemBomb");
    Transform* counter = hud()->CounterBomb->transform();
    float grown = TimeUntil([&] { return counter->localScale().x > 1.001f; }, 3);
    ASSERT_GT(grown, 0) << "the pickup was collected";
    EXPECT_EQ(hud()->bomb(), 1);
    EXPECT_EQ(hud()->CounterBomb->text(), "1");
    EXPECT_TRUE(hud()->bBomb->gameObject()->activeSelf());
    EXPECT_TRUE(hud()->bBomb->IsInteractable());
    EXPECT_TRUE(vh()->soundManager->effects().count("Pickup")) << "the pickup sound played";
    float biggest = counter->localScale().x;
    float back = TimeUntil(
        [&] {
            biggest = std::max(biggest, counter->localScale().x);
            return counter->localScale().x <= 1.0001f;
        },
        1);
    EXPECT_NEAR(biggest, 2, 0.05f) << "double size";
    ASSERT_GT(back, 0);
    EXPECT_LE(grown + back, 0.2f + 2 * kDt) << "and back within 0.2 s";
    EXPECT_EQ(counter->localScale(), glm::vec3(1));
}

TEST_F(HudTest, ATapOrItsKeySpendsOneAndIsIgnoredUntilTheTwoSecondCooldownEnds) {
    struct Case {
        HudTest::Press press;
        bool byKey;
    } cases[] = {{kCharge, false}, {kCharge, true}, {kBomb, false}, {kBomb, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.press.button << (c.byKey ? " by key" : " by tap"));
        StartRun();
        Play();
        bool bombs = c.press.key == kBomb.key;
        Give(bombs, 2);
        auto count = [&] { return bombs ? hud()->bomb() : hud()->charge(); };
        Text* counter = bombs ? hud()->CounterBomb.get() : hud()->CounterCharge.get();
        Image* fill = bombs ? hud()->bImageBomb.get() : hud()->bImageCharge.get();
        Image* second = bombs ? hud()->ImageBomb.get() : hud()->ImageCharge.get();
        Transform* hand = player()->character->HandRight->transform();
        Ref<GameObject> carried;  // the bomb the station gave, riding on the pilot's back
        if (bombs)
            carried =
                Instantiate(Resources::Load<Prefab>("Prefabs/Bomb"), player()->character->Spine->transform());
        Frames(int(0.5f / kDt));  // the pilot's start-of-level animation settles

        Do(c.press, c.byKey);
        EXPECT_EQ(count(), 1);
        EXPECT_EQ(counter->text(), "1");
        EXPECT_LT(fill->fillAmount(), 0.05f);
        EXPECT_NEAR(second->fillAmount(), fill->fillAmount(), 1e-5f) << "both fills run together";
        if (bombs) {
            EXPECT_TRUE(Pilot("Throw"));
            EXPECT_FALSE(carried) << "the carried bomb is gone";
            EXPECT_EQ(ObjectsNamedUnder(hand, "Bomb"), 1) << "a bomb is thrown from the hand";
        } else {
            EXPECT_TRUE(mecha()->charge);
            EXPECT_EQ(player()->speedMecha, 50);
        }

        Frames(int(1 / kDt));  // one second later: still cooling down
        EXPECT_NEAR(fill->fillAmount(), 0.5f, 0.05f) << "linear";
        Do(c.press, c.byKey);
        EXPECT_EQ(count(), 1) << "ignored during the cool-down";

        ASSERT_TRUE(RunUntil([&] { return fill->fillAmount() == 1.f; }, 1.1f));
        Do(c.press, c.byKey);
        EXPECT_EQ(count(), 0);
        EXPECT_EQ(counter->text(), "0");
        if (bombs)
            EXPECT_FALSE(hud()->bBomb->gameObject()->activeSelf()) << "no bombs left: hidden";
        else
            EXPECT_FALSE(hud()->bCharge->IsInteractable()) << "no charges left: not clickable";
        EndRun();
        std::filesystem::remove_all(dir);
    }
}

TEST_F(HudTest, UnlimitedChargesLeaveTheCounterAndATapMidChargeAddsNoSecond) {
    StartRun();
    Play();
    hud()->chargeInfini = true;
    hud()->InteractableButton();
    EXPECT_TRUE(hud()->bCharge->IsInteractable()) << "clickable with no charges";
    Do(kCharge, true);
    EXPECT_EQ(hud()->charge(), 0);
    EXPECT_EQ(hud()->CounterCharge->text(), "0");
    EXPECT_TRUE(mecha()->charge);
    EXPECT_LT(hud()->bImageCharge->fillAmount(), 0.05f) << "the cool-down still runs";

    // A long charge from elsewhere is running when the cool-down ends: the tap spends a charge and
    // restarts the cool-down, but the charge is not stacked.
    hud()->chargeInfini = false;
    Give(false, 1);
    ASSERT_TRUE(RunUntil([&] { return hud()->bImageCharge->fillAmount() == 1.f && !mecha()->charge; }, 3));
    player()->ChargeSpeed(5);
    int boosts = player()->boostersActivated();
    Do(kCharge, false);
    EXPECT_EQ(hud()->charge(), 0);
    EXPECT_LT(hud()->bImageCharge->fillAmount(), 0.05f);
    EXPECT_EQ(player()->boostersActivated(), boosts);
}

TEST_F(HudTest, CountersClearAtHomeWhileTheirTextsAndARunningCooldownCarryOver) {
    StartRun();
    Play();
    Give(false, 3);
    Do(kCharge, true);
    ASSERT_EQ(hud()->CounterCharge->text(), "2");
    Do(kBack, true);  // Escape: back to Home, the level is rebuilt
    ASSERT_EQ(state(), States::Home);
    EXPECT_EQ(hud()->charge(), 0);
    EXPECT_EQ(hud()->CounterCharge->text(), "2") << "the text keeps the last number written";

    Play();
    EXPECT_FALSE(hud()->bCharge->IsInteractable());
    DropPickup("Prefabs/ItemCharge");
    ASSERT_TRUE(RunUntil([&] { return hud()->charge() == 1; }, 3));
    EXPECT_EQ(hud()->CounterCharge->text(), "1");
    ASSERT_LT(hud()->bImageCharge->fillAmount(), 1.f) << "the last level's cool-down is still running";
    Do(kCharge, false);
    EXPECT_EQ(hud()->charge(), 1) << "and holds the button";
    ASSERT_TRUE(RunUntil([&] { return hud()->bImageCharge->fillAmount() == 1.f; }, 2));
    Do(kCharge, false);
    EXPECT_EQ(hud()->charge(), 0);
}

TEST_F(HudTest, KeysAreIgnoredWhileAnAdCoversTheScreenAndOnButtonsThatTakeNoTaps) {
    StartRun();
    Play();
    Do(kBomb, true);  // no bombs: the button is hidden
    Do(kCharge, true);
    EXPECT_EQ(hud()->bomb(), 0);
    EXPECT_EQ(hud()->charge(), 0);
    EXPECT_EQ(hud()->bImageCharge->fillAmount(), 1.f) << "no cool-down for a tap that reached nothing";

    Give(true, 1);
    Give(false, 1);
    ads()->rewardedVisible = true;
    for (const HudTest::Press& p : {kBomb, kCharge, kBack}) Do(p, true);
    EXPECT_EQ(hud()->bomb(), 1);
    EXPECT_EQ(hud()->charge(), 1);
    EXPECT_EQ(state(), States::Playing);
    ads()->rewardedVisible = false;
    Do(kBack, true);
    EXPECT_EQ(state(), States::Home);
}

// A tap on SKIP wins only when its rewarded ad is watched to the end: an ad closed early, or none to show,
// leaves the level running.
TEST_F(HudTest, SkipWinsOnlyForARewardedAdWatchedToTheEnd) {
    struct Case {
        const char* name;
        const char* ads;
        bool adShown, watch, wins;
    } cases[] = {{"watched to the end", "fill=1,latency=0.05", true, true, true},
                 {"closed early", "fill=1,latency=0.05", true, false, false},
                 {"no ad to show", "fill=0", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedAdService::SetCommandLine(c.ads, 1);
        StartRun();
        auto& settings = engine->System<SimulatedAdService>().settings();
        settings.rewardedSeconds = 1;
        settings.rewardedSkipAfter = 0.2f;
        ASSERT_TRUE(RunUntil([&] { return !c.adShown || ads()->IsRewardBasedVideo(); }, 2));
        Play();
        Frames(2);  // the HUD's buttons take taps from its first frame
        auto& ui = engine->System<UISystem>();
        ASSERT_TRUE(ui.ClickByName("bSkip")) << "the tap reached SKIP";
        Frames(2);
        EXPECT_EQ(ads()->rewardedVisible, c.adShown);
        if (c.adShown) {
            if (c.watch)
                ASSERT_TRUE(RunUntil([&] { return ui.FindControlObject("bAdClose") != nullptr; }, 3));
            else
                Frames(int(0.3f / kDt));
            ASSERT_TRUE(ui.ClickByName(c.watch ? "bAdClose" : "bAdSkip"));
            Frames(2);
            ASSERT_FALSE(ads()->rewardedVisible);
        }
        Frames(60);
        EXPECT_EQ(state(), c.wins ? States::Win : States::Playing);
        EndRun();
        std::filesystem::remove_all(dir);
    }
    SimulatedAdService::SetCommandLine("", 0);
}

TEST_F(HudTest, SkipWinsALevelNextFrameAndABossLevelAsTheBossDies) {
    struct Case {
        int level;
        bool boss;
        bool bossFights;  // a boss stands on the boss map
        float winAfter;   // seconds; -1: the boss's own death is to win
    } cases[] = {{1, false, false, 0}, {6, true, false, 3}, {6, true, true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EndRun();
        std::filesystem::remove_all(dir);
        StartRun(c.level);
        ASSERT_EQ(game()->map()->isBoss, c.boss);
        Play();
        Boss* boss = nullptr;
        if (c.bossFights) {
            boss = GameObject::Create("Boss", game()->map()->transform())->AddComponent<Boss>();
            boss->life = 250;
        }
        hud()->SkipLevel();
        EXPECT_EQ(state(), States::Playing) << "never inside the call";
        if (boss) {
            EXPECT_EQ(boss->life, 0) << "more life taken than it had";
            continue;
        }
        float t = TimeUntil([&] { return state() == States::Win; }, 5);
        EXPECT_NEAR(t, std::max(c.winAfter, kDt), 2 * kDt);
    }
}

TEST_F(HudTest, EachEarnedSkillChangesTheNextLevels) {
    struct Case {
        int skillIndex;  // skills earned so far, in the scene's order
        int bombs, charges;
        float pilotSpeed, chargeSeconds, cooldownSeconds;
    } cases[] = {
        {0, 0, 0, 5, 1, 2},           // nothing earned
        {1, 0, 1, 5, 1, 2},           // a spare charge at each start
        {2, 0, 1, 5, 1.5f, 2},        // longer charges
        {3, 0, 1, 6.5f, 1.5f, 2},     // a faster pilot
        {4, 1, 1, 6.5f, 1.5f, 2},     // a bomb at each start
        {5, 1, 1, 6.5f, 1.5f, 1.5f},  // quicker cool-downs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skillIndex);
        StartRun();
        data()->SetSkillIndex(c.skillIndex);
        game()->Reset();  // the level set up again with the skills earned
        Frames(1);
        Play();
        Frames(1);
        EXPECT_EQ(hud()->bomb(), c.bombs);
        EXPECT_EQ(hud()->CounterBomb->text(), std::to_string(c.bombs));
        EXPECT_EQ(hud()->bBomb->gameObject()->activeSelf(), c.bombs > 0);
        EXPECT_EQ(hud()->charge(), c.charges);
        EXPECT_FLOAT_EQ(player()->speed, c.pilotSpeed);

        Give(false, 1);
        Do(kCharge, true);
        ASSERT_TRUE(mecha()->charge);
        float charging = -1, cooling = -1, t = 2 * kDt;  // the press took two frames
        for (; t < 3 && (charging < 0 || cooling < 0); t += kDt) {
            Frames(1);
            if (charging < 0 && !mecha()->charge) charging = t + kDt;
            if (cooling < 0 && hud()->bImageCharge->fillAmount() == 1.f) cooling = t + kDt;
        }
        EXPECT_NEAR(charging, c.chargeSeconds, 3 * kDt);
        EXPECT_NEAR(cooling, c.cooldownSeconds, 3 * kDt);
        EndRun();
        std::filesystem::remove_all(dir);
    }
}

// The first level tells a new player what to do: a line and an arrow over the pad that avoids the first
// obstacle (the right lever) show until that pad has been used once; a drag elsewhere does not end them;
// they stay away for the rest of the launch and never show on a later level.
TEST_F(HudTest, TheFirstLevelsHintPointsAtItsPadUntilThatPadIsUsed) {
    StartRun(1);
    ASSERT_TRUE(hud()->tHint);
    ASSERT_TRUE(hud()->iHintArrow);
    auto shown = [&] {
        bool text = hud()->tHint->gameObject()->activeInHierarchy();
        EXPECT_EQ(hud()->iHintArrow->gameObject()->activeInHierarchy(), text)
            << "the arrow goes with the line";
        return text;
    };
    EXPECT_FALSE(shown()) << "not at Home";
    Play();
    Frames(2);
    ASSERT_TRUE(shown());
    Transform* lever = mecha()->Activator->transform()->Find("LeverR");
    ASSERT_TRUE(lever);
    auto* station = lever->gameObject()->GetComponent<Activator>();
    Activator::ScreenRect pad = station->PadScreenRect();
    glm::vec3 arrow = hud()->iHintArrow->transform()->position();
    EXPECT_NEAR(arrow.x, 0.5f * (pad.min.x + pad.max.x), 2.f) << "over the right lever's pad";
    EXPECT_GT(arrow.y, pad.max.y) << "above it, pointing down at it";
    EXPECT_LT(arrow.y, pad.max.y + 0.12f * engine->screenHeight()) << "close to it";
    // A drag that runs the pilot elsewhere leaves the hint up.
    Input& input = engine->System<Input>();
    input.PointerDown(1, {270, 500});
    Frames(1);
    input.PointerMove(1, {200, 560});
    Frames(10);
    input.PointerUp(1, {200, 560});
    Frames(30);
    EXPECT_FALSE(station->activate());
    EXPECT_TRUE(shown()) << "it waits for its pad";
    // On the lever: gone.
    player()->character->transform()->SetPosition(station->PadCenter());
    Frames(3);
    ASSERT_TRUE(station->activate());
    EXPECT_FALSE(shown()) << "gone once its pad was used";
    game()->SetState(States::Home);
    Frames(1);
    Play();
    Frames(2);
    EXPECT_FALSE(shown()) << "and for the rest of the launch";
    EndRun();
    std::filesystem::remove_all(dir);
    StartRun(2);
    Play();
    Frames(2);
    EXPECT_FALSE(shown()) << "a later level needs no hint";
}
