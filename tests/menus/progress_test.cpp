// The boss-cycle progress strip on the real game, over twenty normal maps: filled points by level, the win
// animation, boss maps, and the end of the normal maps.
#include <fstream>

#include "core/scene_fixture.h"
#include "menus/uibossprogress.h"
#include "platform/ui/graphic.h"
#include "platform/ui/recttransform.h"
#include "platform/ui/slider.h"
#include "platform/ui/uisystem.h"

using namespace Varnholt;
using namespace platform;
using flowtest::kDt;
using flowtest::SceneTest;
using flowtest::States;

namespace {

struct ProgressTest : SceneTest {
    std::filesystem::path extraMaps;

    // Twenty normal maps: the flow fixture's Map0 to Map5, then copies of its Map0 as Map6 to Map19.
    void SetUp() override {
        SceneTest::SetUp();
        extraMaps = dir.string() + "-maps";
        std::filesystem::create_directories(extraMaps / "Maps");
        std::ifstream in(std::filesystem::path(COCKPIT_FIXTURES) / "flow/Maps/Map0.json");
        std::string map((std::istreambuf_iterator<char>(in)), {});
        for (int i = 6; i < 20; ++i) {
            std::string copy = map;
            copy.replace(copy.find("\"Map0\""), 6, "\"Map" + std::to_string(i) + "\"");
            std::ofstream(extraMaps / "Maps" / ("Map" + std::to_string(i) + ".json")) << copy;
        }
        auto roots = Resources::roots();
        roots.push_back(extraMaps);
        Resources::SetRoots(roots);
    }
    void TearDown() override {
        SceneTest::TearDown();
        std::filesystem::remove_all(extraMaps);
    }

    UI_BossProgress* strip() const { return UI_BossProgress::Instance(); }
    float slider(int i) const {
        return strip()->_sliders.at(size_t(i))->GetComponentInChildren<Slider>(true)->value();
    }
    Image* marker(int i) const { return strip()->_points.at(size_t(i))->GetComponentInChildren<Image>(true); }
    // Which points show the filled icon, as a string of 0 and 1 ("11000").
    std::string filled() const {
        std::string s;
        for (int i = 0; i < strip()->_levelCount; ++i)
            s += marker(i)->sprite == strip()->_iconPointFill ? '1' : '0';
        return s;
    }
    std::string full() const {
        std::string s;
        for (int i = 0; i < strip()->_levelCount; ++i) s += slider(i) == 1 ? '1' : '0';
        return s;
    }
    bool shown() const {
        return strip()->gameObject()->activeInHierarchy() && strip()->_container->activeInHierarchy();
    }
    // The win menu's next button, after its interstitial.
    void NextToHome() {
        game()->SetState(States::Home);
        Frames(1);
    }
};

}  // namespace

TEST_F(ProgressTest, PointsAndSlidersShowThePlaceInTheCycleAndTheBossPointStandsOut) {
    struct Case {
        int level;
        const char* filled;
        const char* full;
        bool shown;  // false on the boss map
    } cases[] = {
        {1, "00000", "00000", true},  {4, "11100", "11100", true}, {5, "11110", "11110", true},
        {6, "00000", "00000", false}, {7, "10000", "10000", true}, {11, "00000", "00000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        StartRun(c.level);
        ASSERT_EQ(maps()->numberMaps, 20);
        EXPECT_EQ(filled(), c.filled);
        EXPECT_EQ(full(), c.full);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(game()->map()->isBoss, !c.shown);
        Image* boss = marker(4);
        EXPECT_EQ(boss->sprite, strip()->_iconBoss);
        EXPECT_EQ(boss->transform()->localScale(), glm::vec3(2));
        EXPECT_EQ(boss->transform()->localPosition().x, marker(3)->transform()->localPosition().x + 50);
        EndRun();
        std::filesystem::remove_all(dir);
    }
}

TEST_F(ProgressTest, AWinFillsTheSliderInOneSecondThenThePointAndHomeRedrawsTheNext) {
    struct Case {
        int level;
        const char* filledAfter;  // on the win screen once the slider is full
        const char* filledAtHome;
    } cases[] = {{3, "11100", "11100"}, {5, "11110", "00000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        StartRun(c.level);
        int k = c.level - 1;
        Play();
        game()->SetState(States::Win);
        Frames(int(0.5f / kDt));
        EXPECT_GT(slider(k), 0.2f);
        EXPECT_LT(slider(k), 0.8f);
        EXPECT_EQ(filled()[size_t(k)], '0') << "the point fills after its slider";
        Frames(int(0.5f / kDt) + 2);
        EXPECT_EQ(slider(k), 1.f);
        EXPECT_EQ(filled(), c.filledAfter);
        EXPECT_EQ(marker(4)->sprite, strip()->_iconBoss) << "the boss point keeps its icon";
        NextToHome();
        EXPECT_EQ(filled(), c.filledAtHome);
        EndRun();
        std::filesystem::remove_all(dir);
    }
}

TEST_F(ProgressTest, TheStripIsGoneForGoodOnceTheNormalMapsAreUsedUp) {
    StartRun(19);
    EXPECT_TRUE(shown());
    for (int level = 19; level <= 21; ++level) {
        SCOPED_TRACE(level);
        Play();
        game()->SetState(States::Win);
        Frames(2);
        NextToHome();
        EXPECT_FALSE(strip()->gameObject()->activeSelf());
        EXPECT_FALSE(shown());
    }
    EXPECT_EQ(level(), 22);
}

// The strip sits under the top bar's buttons and labels, at Home and in play: nothing of it (the boss
// point is drawn at double size) may be covered by them or touch them.
TEST_F(ProgressTest, TheStripKeepsClearOfTheTopBarAtHomeAndInPlay) {
    StartRun(2);
    auto rectOf = [](GameObject* o) { return o->GetComponent<RectTransform>()->screenRect(); };
    auto apart = [](const Rect& a, const Rect& b) {
        return a.max().x <= b.min.x || b.max().x <= a.min.x || a.max().y <= b.min.y || b.max().y <= a.min.y;
    };
    std::vector<std::pair<std::string, Rect>> parts = {
        {"strip", rectOf(strip()->_container->transform()->Find("Back")->gameObject())}};
    for (int i = 0; i < strip()->_levelCount; ++i)
        parts.push_back({"point " + std::to_string(i), rectOf(marker(i)->gameObject())});
    auto check = [&](const char* screen, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            GameObject* o = GameObject::Find(name);
            ASSERT_TRUE(o && o->activeInHierarchy()) << screen << ": " << name;
            for (auto& [what, r] : parts)
                EXPECT_TRUE(apart(rectOf(o), r)) << screen << ": " << name << " covers the " << what;
        }
    };
    ASSERT_TRUE(shown());
    check("Home", {"bSetting", "Coins"});
    // The skin menu's panel opens over Home below the strip, not half over it.
    ASSERT_TRUE(engine->System<UISystem>().ClickByName("bSkins"));
    Frames(2);
    GameObject* skins = GameObject::Find("SkinMenu");
    ASSERT_TRUE(skins && skins->activeInHierarchy());
    for (auto& [what, r] : parts)
        EXPECT_TRUE(apart(rectOf(skins->transform()->Find("Panel")->gameObject()), r))
            << "the skin menu covers the " << what;
    game()->SetState(States::Home);  // closes it
    game()->SetState(States::Playing);
    Frames(1);
    ASSERT_TRUE(shown());
    check("play", {"bBack", "tLevel", "bSkip"});
}
