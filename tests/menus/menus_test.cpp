#include "core/scene_fixture.h"
#include "framework/nointernetmanager.h"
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
