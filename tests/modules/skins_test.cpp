// Colour skins and pilot models on the real game: unlocks paid with a real (simulated) rewarded ad, the
// choice kept across a relaunch, and the random unlock of a locked model.
#include <set>

#include "core/scene_fixture.h"
#include "modules/skinmenu.h"
#include "modules/skinmodule.h"
#include "platform/input/input.h"
#include "platform/render/meshrenderer.h"
#include "platform/services/simulatedads.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/uisystem.h"

using namespace Varnholt;
using namespace platform;
using flowtest::kDt;
using flowtest::SceneTest;
using flowtest::States;

namespace {

struct SkinsTest : SceneTest {
    void TearDown() override {
        SimulatedAdService::SetCommandLine("", 0);
        SceneTest::TearDown();
    }
    // A launch whose ad service always fills, at once, with one-second rewarded ads.
    void StartWithAds(const char* ads = "fill=1,latency=0.05", int level = 1) {
        SimulatedAdService::SetCommandLine(ads, 1);
        StartRun(level);
        auto& s = engine->System<SimulatedAdService>().settings();
        s.rewardedSeconds = 1;
        s.rewardedSkipAfter = 0.2f;
    }
    GameUtils::AdsManager* ads() const { return vh()->adsManager.get(); }
    SMUnlockRandom* menu() const {
        auto* m = SkinModule::Instance()->colorMenu.get();
        return dynamic_cast<SMUnlockRandom*>(m);
    }
    void Tap(const std::string& name) {
        ASSERT_TRUE(engine->System<UISystem>().ClickByName(name)) << name;
        Frames(2);
    }
    void OpenMenu() {
        Tap("bSkins");
        ASSERT_TRUE(menu()->gameObject()->activeSelf());
    }
    // Finishes the rewarded ad on screen: watched to the end (its close button) or skipped early.
    void FinishAd(bool watch) {
        ASSERT_TRUE(ads()->rewardedVisible);
        auto& ui = engine->System<UISystem>();
        if (watch)
            ASSERT_TRUE(RunUntil([&] { return ui.FindControlObject("bAdClose") != nullptr; }, 3));
        else
            Frames(int(0.3f / kDt));
        Tap(watch ? "bAdClose" : "bAdSkip");
        Frames(2);
        ASSERT_FALSE(ads()->rewardedVisible);
    }
    SkinButton* colorButton(int id) const {
        for (SkinButton* b : menu()->GetComponentsInChildren<SkinButton>(true))
            if (b->iD == id) return b;
        return nullptr;
    }
    Color suit() const {
        for (const Material& m : player()->character->skin()->materials)
            if (m.name == "SkinCharacterSuit") return m.color;
        return {};
    }
    Color hull() const { return player()->mecha()->meshRenderer->materials.back().color; }
    std::string worn() const { return player()->character->GetComponent<Skin>()->key; }
};

}  // namespace

// A locked colour skin unlocks only when the rewarded ad says the reward was earned.
TEST_F(SkinsTest, ALockedColourUnlocksOnlyForAnEarnedReward) {
    struct Case {
        const char* name;
        const char* ads;
        bool adShown;
        bool watch;
        bool unlocked;
    } cases[] = {
        {"watched to the end", "fill=1,latency=0.05", true, true, true},
        {"skipped early", "fill=1,latency=0.05", true, false, false},
        {"no ad to show", "fill=0", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithAds(c.ads);
        ASSERT_TRUE(RunUntil([&] { return !c.adShown || ads()->IsRewardBasedVideo(); }, 2));
        OpenMenu();
        SkinButton* b = colorButton(5);
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->iLock->activeSelf());
        const Color before = suit();
        Tap("Skin5");
        EXPECT_EQ(ads()->rewardedVisible, c.adShown);
        if (c.adShown) FinishAd(c.watch);
        EXPECT_EQ(data()->IsSkinUnlock(5), c.unlocked);
        EXPECT_EQ(b->iLock->activeSelf(), !c.unlocked);
        EXPECT_EQ(data()->GetSkin(), c.unlocked ? 5 : 0);
        EXPECT_EQ(menu()->currentSkinButton.get(), c.unlocked ? b : colorButton(0));
        EXPECT_EQ(b->iSelect->color, c.unlocked ? b->colorActive : b->baseColor);
        EXPECT_EQ(suit(), c.unlocked ? b->iColorPlayer->color : before) << "the pilot recolours at once";
        EndRun();
        std::filesystem::remove_all(dir);
    }
}

// Free and already unlocked colours take a tap and no ad; the choice, colours and model, outlive a relaunch
// and dress the mecha of every later level.
TEST_F(SkinsTest, TheChoiceIsKeptAcrossARelaunchOnPilotModelAndEveryNewMecha) {
    StartWithAds("fill=0");
    OpenMenu();
    EXPECT_EQ(menu()->currentSkinButton.get(), colorButton(0)) << "a fresh install highlights id 0";
    EXPECT_FALSE(colorButton(1)->iLock->activeSelf()) << "free from the start";
    EXPECT_TRUE(data()->IsSkinUnlock(1)) << "a free skin writes its unlock";
    const Color hull0 = hull();
    Tap("Skin1");
    EXPECT_FALSE(ads()->rewardedVisible);
    EXPECT_EQ(data()->GetSkin(), 1);
    const Color pilot = colorButton(1)->iColorPlayer->color;
    EXPECT_EQ(suit(), pilot);
    const Color hull1 = hull();
    EXPECT_NE(hull1, hull0) << "the mecha changed too";
    SkinModule::SetSkin("CAT");
    EXPECT_EQ(worn(), "CAT");
    EXPECT_EQ(suit(), pilot) << "a new model wears the colour skin in force";
    // Back goes through an interstitial (none due) and closes the menu; Escape is the same arrow.
    Tap("bBack");
    EXPECT_FALSE(menu()->gameObject()->activeSelf());
    OpenMenu();
    engine->System<Input>().KeyPress("Escape");
    Frames(2);
    EXPECT_FALSE(menu()->gameObject()->activeSelf());
    EXPECT_EQ(state(), States::Home);

    EndRun();
    StartRun(0);
    EXPECT_EQ(worn(), "CAT");
    EXPECT_EQ(suit(), pilot);
    EXPECT_EQ(hull(), hull1);
    EXPECT_EQ(int(player()->GetComponentsInChildren<Character>(true).size()), 1)
        << "one pilot in the cockpit";
    OpenMenu();
    EXPECT_EQ(menu()->currentSkinButton.get(), colorButton(1));
    EXPECT_EQ(colorButton(0)->iSelect->color, colorButton(0)->baseColor);

    // The next level builds a new mecha: it gets the same colours, and the pilot stands in it.
    Tap("bBack");
    Play();
    game()->SetState(States::Win);
    game()->SetState(States::Home);
    Frames(2);
    EXPECT_EQ(hull(), hull1);
    EXPECT_EQ(worn(), "CAT");
    EXPECT_EQ(player()->character->transform()->parent(), player()->mecha()->Departure.get());
}

TEST_F(SkinsTest, ModelLocksDefaultsAndAnUnknownStoredKey) {
    StartRun();
    SkinModule* m = SkinModule::Instance();
    ASSERT_GE(m->skins.size(), 4u);
    // Every model has its picture, a gallery button, and a skeleton the pilot's animator drives.
    std::set<std::string> keys, buttons;
    for (const Ref<Skin>& s : m->skins) {
        ASSERT_TRUE(s);
        EXPECT_TRUE(keys.insert(s->key).second) << "keys are unique: " << s->key;
        EXPECT_TRUE(
            std::filesystem::exists(std::filesystem::path(COCKPIT_GENERATED_ASSETS) / (s->sprite + ".png")))
            << s->sprite;
        EXPECT_TRUE(s->GetComponent<Character>() && s->GetComponent<Character>()->HandRight) << s->key;
    }
    for (SkinModelButton* b : menu()->GetComponentsInChildren<SkinModelButton>(true)) buttons.insert(b->key);
    EXPECT_EQ(buttons, keys);
    EXPECT_EQ(worn(), "PILOT");
    EXPECT_EQ(SkinModule::GetCurrentSkinKey(), m->skins[0]->gameObject()->name()) << "nothing stored yet";
    EXPECT_TRUE(SkinModule::IsSkinUnlocked("PILOT")) << "the first entry counts as unlocked";
    EXPECT_EQ(SkinModule::GetSkinUnlockedCount(), 1);
    EXPECT_EQ(SkinModule::GetFirstLockedSkin(), m->skins[1].get());
    // Unlocking does not select; only 1 means unlocked.
    SkinModule::UnlockSkin("ROBOT");
    PlayerPrefs::SetInt("SKINASTRO", 2);
    EXPECT_TRUE(SkinModule::IsSkinUnlocked("ROBOT"));
    EXPECT_FALSE(SkinModule::IsSkinUnlocked("ASTRO"));
    EXPECT_EQ(worn(), "PILOT");
    // A stored key that names no model puts on the first one.
    PlayerPrefs::SetString(SkinModule::SKIN, "GONE");
    EXPECT_EQ(SkinModule::GetSkin(), m->skins[0].get());
    EndRun();
    StartRun(0);
    EXPECT_EQ(worn(), "PILOT");
}

// The random unlock draws only locked models, selects what it unlocks, and does nothing once none is left.
TEST_F(SkinsTest, TheRandomUnlockGivesOnlyLockedModelsAndNothingWhenNoneIsLeft) {
    StartWithAds();
    SkinModule::UnlockSkin("ROBOT");
    SkinModule::UnlockSkin("CAT");
    std::set<std::string> drawn;
    for (int i = 0; i < 60; ++i) drawn.insert(SkinModule::GetRandomLockedSkin()->key);
    EXPECT_EQ(drawn, (std::set<std::string>{"ASTRO", "VIKING"}));

    OpenMenu();
    std::set<std::string> given;
    std::string last;
    for (int left = 2; left > 0; --left) {
        SCOPED_TRACE(left);
        ASSERT_TRUE(menu()->toUnlock());
        const std::string next = menu()->toUnlock()->key;
        EXPECT_FALSE(SkinModule::IsSkinUnlocked(next));
        ASSERT_TRUE(RunUntil([&] { return ads()->IsRewardBasedVideo(); }, 2));
        Tap("bUnlock");
        FinishAd(true);
        EXPECT_TRUE(SkinModule::IsSkinUnlocked(next));
        EXPECT_EQ(SkinModule::GetCurrentSkinKey(), next);
        EXPECT_EQ(worn(), next) << "the new model is put on at once";
        given.insert(next);
        last = next;
    }
    EXPECT_EQ(given, (std::set<std::string>{"ASTRO", "VIKING"}));
    EXPECT_EQ(SkinModule::GetRandomLockedSkin(), nullptr);
    EXPECT_EQ(SkinModule::GetFirstLockedSkin(), nullptr);
    EXPECT_EQ(menu()->toUnlock(), nullptr);
    // Nothing left: the button takes no press, so no ad is watched for nothing.
    EXPECT_FALSE(menu()->bUnlock->interactable());
    ASSERT_TRUE(RunUntil([&] { return ads()->IsRewardBasedVideo(); }, 2));
    Tap("bUnlock");
    EXPECT_FALSE(ads()->rewardedVisible);
    EXPECT_EQ(worn(), last);

    // The gallery puts on any unlocked model with a tap, and a locked one stays out of reach.
    Tap("ModelROBOT");
    EXPECT_EQ(worn(), "ROBOT");
    for (SkinModelButton* b : menu()->GetComponentsInChildren<SkinModelButton>(true)) {
        EXPECT_FALSE(b->iLock->activeSelf()) << b->key;
        EXPECT_EQ(b->iSelect->color, b->key == "ROBOT" ? b->colorActive : b->baseColor) << b->key;
    }
}

TEST_F(SkinsTest, ALockedModelInTheGalleryStaysLocked) {
    StartRun();
    OpenMenu();
    Tap("ModelVIKING");
    EXPECT_EQ(worn(), "PILOT");
    EXPECT_FALSE(SkinModule::IsSkinUnlocked("VIKING"));
}
