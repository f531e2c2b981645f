// The home screen's bonus offer on the real game: when it shows and what it offers, earning a bonus
// through a rewarded ad on the simulated ad service, the decline button, and the names' fit.
#include <set>

#include "core/scene_fixture.h"
#include "framework/i18nmanager.h"
#include "modules/bonusmenu.h"
#include "modules/bonusmodule.h"
#include "platform/render/font.h"
#include "platform/services/simulatedads.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/uisystem.h"

using namespace Varnholt;
using namespace platform;
using flowtest::SceneTest;
using flowtest::States;

namespace {

// Exercises the bonus offer at Home, from the choice of bonuses to the games played with them.
// Display builds the offer anew, Press starts a rewarded ad from one of its buttons, and WatchAd
// closes or skips that ad, so QuickAds has to run before the first Press. An earned bonus shows as
// the persistence of the button's data, which counts the games left, and EndGame uses one up. The
// decline button and the play button take turns: play is hidden while the offer can be declined
// and returns once the decline button has faded or been pressed.
struct OfferTest : SceneTest {
    // The cast is not checked at run time: the tests rely on the scene's bonus menu being a
    // BMReward.
    BMReward* offer() const { return static_cast<BMReward*>(game()->menuHome->bonusMenu.get()); }
    bool shown() const { return offer()->gameObject()->activeInHierarchy(); }
    bool playShown() const { return game()->menuHome->bPlay->gameObject()->activeInHierarchy(); }
    GameObject* noThanks() const { return offer()->bNoThanks->gameObject(); }
    Image* noThanksImage() const { return noThanks()->GetComponent<Image>(); }
    std::vector<BonusButton*> buttons() const {
        std::vector<BonusButton*> out;
        // Buttons replaced by a new Display stay in existence until the end of the frame, so those
        // already marked for destruction are skipped. The returned pointers are good only until
        // the offer is next rebuilt.
        for (auto& b : offer()->bonusBtn)
            if (b && !b->gameObject()->destroyPending()) out.push_back(b.get());
        return out;
    }
    void Exclude(std::vector<std::string> keys) {
        // The component sits on the current map's object, so add it after StartRun and before the
        // Display that should respect it.
        game()->map()->gameObject()->AddComponent<ExcludeBonus>()->bonuses = std::move(keys);
    }
    // Ads that load at once and always fill; waits until a rewarded ad is ready.
    void QuickAds() {
        SimulatedAdSettings s;
        s.fill = 1;
        s.latency = 0.1f;
        s.interstitialSeconds = 1;
        s.rewardedSeconds = 2;
        // Skipping becomes possible at 0.5 s of a 2 s ad, which leaves WatchAd time to skip before
        // the ad is over.
        s.rewardedSkipAfter = 0.5f;
        engine->System<SimulatedAdService>().settings() = s;
        ASSERT_TRUE(RunUntil([&] { return vh()->adsManager->IsRewardBasedVideo(); }, 10));
    }
    UISystem& ui() { return engine->System<UISystem>(); }
    // Watches the rewarded ad on screen to its end, or skips it, as a player would.
    void WatchAd(bool toTheEnd) {
        ASSERT_TRUE(vh()->adsManager->rewardedVisible);
        const char* control = toTheEnd ? "bAdClose" : "bAdSkip";
        // Neither control is there from the start of the ad, so wait for the one wanted before
        // clicking it.
        ASSERT_TRUE(RunUntil([&] { return ui().FindControlObject(control) != nullptr; }, 10)) << control;
        ASSERT_TRUE(ui().ClickByName(control));
        ASSERT_TRUE(RunUntil([&] { return !vh()->adsManager->rewardedVisible; }, 2));
        Frames(1);
    }
    void Press(BonusButton* b) {
        // Fires the click event directly instead of going through the UI system as WatchAd does,
        // so tests check separately whether the button is interactable.
        b->bActivate->onClick.Invoke();
        Frames(2);
    }
    void EndGame() {
        game()->SetState(States::Lose);
        Frames(1);
        game()->SetState(States::Home);
        Frames(1);
    }
};

}  // namespace

// One case for each condition that decides the offer. An active bonus normally hides it, but one
// that the map excludes does not count as active: with SHIELD both unlocked and excluded, two of
// the other five are offered.
TEST_F(OfferTest, TheOfferShowsOnlyWithLockedBonusesAfterTheFirstLevelAndNoneActive) {
    struct Case {
        const char* name;
        int level;
        std::vector<std::string> excluded;
        const char* active;  // unlocked for two games before the offer shows
        int buttons;         // 0: the offer is hidden
    } cases[] = {
        {"level 1", 1, {}, nullptr, 0},
        {"all six locked", 2, {}, nullptr, 2},
        {"one locked on offer",
         2,
         {"FAST_PILOT", "ENDLESS_CHARGE", "DRONE", "INVINCIBLE", "SHOCKWAVE"},
         nullptr,
         1},
        {"none on offer",
         2,
         {"FAST_PILOT", "ENDLESS_CHARGE", "DRONE", "INVINCIBLE", "SHOCKWAVE", "SHIELD"},
         nullptr,
         0},
        {"one active", 2, {}, "SHIELD", 0},
        {"an excluded one active", 2, {"SHIELD"}, "SHIELD", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartRun(c.level);
        if (!c.excluded.empty()) Exclude(c.excluded);
        if (c.active) BonusModule::UnlockBonus(c.active, 2);
        // StartRun has already brought up Home, so the offer must be built again to take in the
        // exclusions and the unlock made since.
        offer()->Display();
        Frames(1);
        EXPECT_EQ(shown(), c.buttons > 0);
        EXPECT_EQ(playShown(), c.buttons == 0) << "the decline button stands in for play";
        EXPECT_EQ(noThanks()->activeInHierarchy(), c.buttons > 0);
        ASSERT_EQ(buttons().size(), size_t(c.buttons));
        for (BonusButton* b : buttons()) {
            EXPECT_EQ(b->data->persistence, 0) << "only locked bonuses are offered";
            for (auto& k : c.excluded) EXPECT_NE(b->data->key, k);
            EXPECT_EQ(b->tName->text(), vh()->i18nManager->GetString(b->data->key));
            EXPECT_EQ(b->iIcon->sprite, b->data->sprite);
            EXPECT_TRUE(b->bActivate->IsInteractable());
        }
        EndRun();
        std::filesystem::remove_all(dir);
    }
}

TEST_F(OfferTest, TheTwoOfferedBonusesAreAlwaysDifferentAndVaryFromVisitToVisit) {
    StartRun(2);
    std::set<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        offer()->Display();
        Frames(1);
        // Fetched anew on each visit, because Display replaces the buttons.
        auto b = buttons();
        ASSERT_EQ(b.size(), 2u);
        EXPECT_NE(b[0]->data->key, b[1]->data->key);
        seen.insert(b[0]->data->key);
        seen.insert(b[1]->data->key);
        Frames(1);  // the last visit's buttons go at the end of its frame
        EXPECT_EQ(offer()->_content->children().size(), 2u) << "the last visit's buttons are gone";
    }
    // One key may be missed by chance. If pairs are drawn evenly, a visit avoids two given keys
    // with a chance of 6 in 15, so missing both over 30 visits is practically impossible.
    EXPECT_GE(seen.size(), 5u);
}

TEST_F(OfferTest, ABonusTakesTheWholeAdThenTheDeclineFadesOnceAndPlayReturns) {
    StartRun(2);
    QuickAds();
    offer()->Display();
    Frames(1);
    auto b = buttons();
    ASSERT_EQ(b.size(), 2u);
    int chestClicks = 0;
    // The listener holds a reference to a local, so the button must not be pressed after this
    // test's body ends.
    b[0]->chest->OnClick.AddListener([&] { ++chestClicks; });

    // Skipped: nothing is earned and the button can be pressed again.
    Press(b[0]);
    EXPECT_EQ(chestClicks, 1);
    WatchAd(false);
    EXPECT_EQ(b[0]->data->persistence, 0);
    EXPECT_TRUE(b[0]->bActivate->IsInteractable());
    EXPECT_TRUE(noThanks()->activeSelf());

    // Watched to the end: the bonus for two games, the button green and done, the decline button fading.
    ASSERT_TRUE(RunUntil([&] { return vh()->adsManager->IsRewardBasedVideo(); }, 5));
    Press(b[0]);
    WatchAd(true);
    EXPECT_EQ(b[0]->data->persistence, 2);
    EXPECT_FALSE(b[0]->bActivate->IsInteractable());
    Color green = b[0]->bActivate->GetComponent<Image>()->color;
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(green, (Color{0, 1, 0, 1}));
    EXPECT_FALSE(b[0]->chest->_videoImage->enabled()) << "the video mark goes with the ad watched";
    EXPECT_TRUE(Tween::IsTweening(noThanksImage()));
    EXPECT_TRUE(shown()) << "the offer stays: the second bonus can still be taken";
    // The fade ends by switching the decline button's object off, and that brings the play button
    // back.
    ASSERT_TRUE(RunUntil([&] { return !noThanks()->activeSelf(); }, 0.6f));
    EXPECT_TRUE(playShown());

    // The second bonus: earned too, and nothing fades again.
    ASSERT_TRUE(RunUntil([&] { return vh()->adsManager->IsRewardBasedVideo(); }, 5));
    // Still a valid pointer, since the offer has not been rebuilt since the buttons were fetched.
    Press(b[1]);
    WatchAd(true);
    EXPECT_EQ(b[1]->data->persistence, 2);
    EXPECT_FALSE(Tween::IsTweening(noThanksImage()));
    EXPECT_FALSE(noThanks()->activeSelf());
    EXPECT_TRUE(playShown());
}

// Calls OnClickBonus directly, without ads, to place the second call inside the fade. The count
// covers the whole tween system, so a second tween on the same image would show, which IsTweening
// alone could not tell.
TEST_F(OfferTest, ASecondBonusEarnedWhileTheFadeRunsStartsNoSecondFade) {
    StartRun(2);
    offer()->Display();
    Frames(1);
    auto& tweens = engine->System<TweenSystem>();
    size_t before = tweens.activeCount();
    offer()->OnClickBonus();
    EXPECT_EQ(tweens.activeCount(), before + 1);
    // Long enough for the fade to be under way but not finished; the unchanged count below depends
    // on it still running.
    Frames(10);
    offer()->OnClickBonus();
    EXPECT_EQ(tweens.activeCount(), before + 1);
    ASSERT_TRUE(RunUntil([&] { return playShown(); }, 0.6f));
    EXPECT_FALSE(noThanks()->activeSelf());
}

TEST_F(OfferTest, AfterTwoGamesWithTheBonusTheOfferComesBackWithAWholeDeclineButton) {
    StartRun(2);
    offer()->Display();
    Frames(1);
    // Grants the bonus for the offer's own number of games without an ad. OnClickBonus then starts
    // the fade that an earned bonus would.
    buttons()[0]->UnlockBonus(offer()->persistence);
    offer()->OnClickBonus();
    ASSERT_TRUE(RunUntil([&] { return !noThanks()->activeSelf(); }, 0.6f));
    // Makes sure the image really ended fully transparent, so the alpha of 1 at the end proves
    // that it was restored.
    ASSERT_EQ(noThanksImage()->color.a, 0.f);
    // The bonus starts with 2 games left. The first end leaves 1, so it is still active and play
    // is shown; the second leaves 0, so it is locked again and can be offered.
    for (int g = 1; g <= 2; ++g) {
        SCOPED_TRACE(g);
        game()->menuHome->bPlay->onClick.Invoke();  // no interstitial is due yet: play at once
        Frames(1);
        ASSERT_EQ(state(), States::Playing);
        EndGame();
        // Between the two games the bonus is active: no offer; after the second, one again.
        EXPECT_EQ(shown(), g == 2);
        EXPECT_EQ(playShown(), g == 1);
    }
    EXPECT_TRUE(noThanks()->activeInHierarchy());
    EXPECT_EQ(noThanksImage()->color.a, 1.f) << "the decline button is seen again";
}

TEST_F(OfferTest, DecliningHidesTheOfferAndStartsTheGame) {
    StartRun(2);
    offer()->Display();
    Frames(1);
    ASSERT_TRUE(shown());
    ASSERT_TRUE(ui().ClickByName("bNoThanks"));
    // An interstitial may come first; the game starts when it is closed.
    ASSERT_TRUE(RunUntil(
        [&] {
            // The condition also acts: it closes an interstitial as soon as its close button
            // exists, since otherwise the wait would end at its limit.
            if (ui().FindControlObject("bAdClose")) ui().ClickByName("bAdClose");
            return state() == States::Playing;
        },
        20));
    Frames(1);
    // Reads the object's own flag, because activeInHierarchy would also be false if just a parent
    // were inactive.
    EXPECT_FALSE(offer()->gameObject()->activeSelf());
    EXPECT_TRUE(buttons().empty());
    EXPECT_TRUE(game()->menuHome->bPlay->gameObject()->activeSelf()) << "play is back for the next Home";
}

TEST_F(OfferTest, ChestButtonShowsItsVideoMarkAndItsFirstChildOnRequest) {
    StartRun(2);
    offer()->Display();
    Frames(1);
    UI_ChestButton* chest = buttons()[0]->chest.get();
    ASSERT_TRUE(chest && chest->_button);
    EXPECT_EQ(chest->_button.get(), buttons()[0]->bActivate.get());
    // This switches only the image component, whereas Enable below switches the whole object of
    // the activate button.
    chest->ShowVideoIcon(false);
    EXPECT_FALSE(chest->_videoImage->enabled());
    chest->ShowVideoIcon(true);
    EXPECT_TRUE(chest->_videoImage->enabled());
    chest->Enable(false);
    EXPECT_FALSE(buttons()[0]->bActivate->gameObject()->activeSelf());
    chest->Enable(true);
    EXPECT_TRUE(buttons()[0]->bActivate->gameObject()->activeSelf());
}

// Every bonus's name in every language fits the offer button's name box.
TEST_F(OfferTest, EveryBonusNameFitsItsButtonInEveryLanguage) {
    StartRun(2);
    offer()->Display();
    Frames(1);
    Text* name = buttons()[0]->tName.get();
    glm::vec2 box = name->rectTransform()->sizeDelta();
    auto& tables = vh()->i18nManager->i18NResourcesManager->i18ns;
    // A fixed count keeps the loop from passing with languages missing or with no tables at all.
    ASSERT_EQ(tables.size(), 10u);
    for (auto& [lang, table] : tables)
        for (auto& b : BonusModule::Instance()->live()) {
            // Names come straight from each language's table and are laid out with the first
            // button's font size, weight and box, so the game's language never has to change.
            auto it = table.find(b->key);
            // Has to stop the test, because the iterator is dereferenced below.
            ASSERT_TRUE(it != table.end()) << lang << " lacks " << b->key;
            TextLayoutSettings s;
            s.size = name->fontSize;
            s.rectSize = box;
            TextLayout layout =
                LayoutText({{it->second, name->bold}}, *Font::Default(), Font::DefaultBold().get(), s);
            // Half a unit in width and one in height are allowed for rounding in the layout.
            EXPECT_LE(layout.size.x, box.x + 0.5f) << lang << " " << it->second;
            EXPECT_LE(float(layout.lines) * Font::Default()->LineHeight(s.size), box.y + 1.f)
                << lang << " " << it->second;
        }
}
