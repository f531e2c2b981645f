#include "core/scene_fixture.h"
#include "framework/i18nmanager.h"
#include "framework/nointernetmanager.h"
#include "framework/vhdatamanager.h"
#include "menus/levellabel.h"
#include "platform/render/font.h"
#include "platform/ui/text.h"
#include "platform/ui/uisystem.h"

using namespace Varnholt;
using namespace platform;
using flowtest::SceneTest;
using flowtest::States;

namespace {

struct MenusTest : SceneTest {
    // A tap on the named control, delivered by the next frame.
    void Tap(const std::string& name) {
        ASSERT_TRUE(engine->System<UISystem>().ClickByName(name)) << name;
        Frames(1);
    }
    GameUtils::AdsManager* ads() const { return vh()->adsManager.get(); }
    GameObject* noInternet() const { return vh()->noInternetManager->canvas.get(); }
};

}  // namespace

TEST_F(MenusTest, EachMenusMainButtonChangesTheStateOnTheFrameOfTheTapWithoutAds) {
    struct Case {
        States from;
        const char* button;
        States to;
        const char* map;  // on Home: the template the level is rebuilt on
        int level;
    } cases[] = {
        {States::Home, "bPlay", States::Playing, "Map0", 1},
        {States::Lose, "bRetry", States::Home, "Map0", 1},
        {States::Win, "bNext", States::Home, "Map1", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        StartRun();
        if (c.from != States::Home) {
            Play();
            game()->SetState(c.from);
            Frames(1);
            // The win menu's next button shows once the skill's fill animation is over.
            if (c.from == States::Win) Frames(int(MenuWin::FILL_TIME / flowtest::kDt) + 2);
        }
        const Map* before = game()->map();
        Tap(c.button);
        EXPECT_EQ(state(), c.to);
        EXPECT_EQ(mapName(), c.map);
        EXPECT_EQ(level(), c.level);
        EXPECT_EQ(game()->map() != before, c.to == States::Home) << "only Home rebuilds the level";
        EXPECT_FALSE(ads()->IsInterstitialOrRewardedVisible());
        EndRun();
        std::filesystem::remove_all(dir);
    }
}

TEST_F(MenusTest, HomeChecksTheConnectionEachFrameExceptWhileAnAdIsOnScreen) {
    StartRun();
    ASSERT_TRUE(noInternet());
    struct Case {
        bool rewarded, interstitial, checked;
    } cases[] = {{false, true, false}, {true, false, false}, {true, true, false}, {false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rewarded " << c.rewarded << ", interstitial " << c.interstitial);
        ads()->rewardedVisible = c.rewarded;
        ads()->interstitialVisible = c.interstitial;
        noInternet()->SetActive(true);  // as a check that found no connection would leave it
        Frames(1);
        EXPECT_EQ(noInternet()->activeSelf(), !c.checked);
    }
    // Not while the home menu is hidden.
    Play();
    noInternet()->SetActive(true);
    Frames(2);
    EXPECT_TRUE(noInternet()->activeSelf());
}

// The level labels at Home and in the HUD keep their words on one line inside their boxes in every
// language, "BOSS LEVEL" included (several languages' are wider than the box at the prefab's size).
TEST_F(MenusTest, TheLevelLabelsFitOnOneLineInEveryLanguage) {
    StartRun(6);
    ASSERT_TRUE(game()->map()->isBoss);
    auto& tables = vh()->i18nManager->i18NResourcesManager->i18ns;
    ASSERT_GE(tables.size(), 10u);
    auto regular = Font::Default();
    auto bold = Font::DefaultBold();
    ASSERT_TRUE(regular && bold);
    auto check = [&](const char* where, const std::string& lang) {
        GameObject* box = GameObject::Find("tLevel");  // the shown one
        ASSERT_TRUE(box && box->activeInHierarchy()) << where;
        Transform* label = box->transform()->Find("Label");
        ASSERT_TRUE(label && label->GetComponent<LevelLabel>()) << where;
        Text* t = label->GetComponent<Text>();
        float width = t->rectTransform()->rect().width();
        TextLayoutSettings s;
        s.size = float(t->fontSize);
        s.rectSize = {width, 1000};
        TextLayout layout = LayoutText({{t->text(), t->bold}}, *regular, bold.get(), s);
        EXPECT_EQ(layout.lines, 1) << where << " " << lang << " \"" << t->text() << "\" at " << t->fontSize;
        EXPECT_LE(layout.size.x, width) << where << " " << lang << " \"" << t->text() << "\"";
        EXPECT_GE(t->fontSize, 36) << where << " " << lang << ": still large enough to read";
    };
    for (auto& [lang, table] : tables) {
        vh()->dataManager->SetLanguage(lang);
        game()->SetState(States::Home);
        Frames(1);
        check("Home", lang);
        game()->SetState(States::Playing);
        Frames(1);
        check("HUD", lang);
    }
}
