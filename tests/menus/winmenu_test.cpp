// The win menu's skill progress on the real game: shares per win, unlocks in order, the banner, and the
// progress kept through a quit.
#include "core/scene_fixture.h"
#include "framework/i18nmanager.h"
#include "framework/vhdatamanager.h"
#include "levels/skill.h"
#include "platform/render/font.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/recttransform.h"
#include "platform/ui/text.h"
#include "platform/ui/uisystem.h"

using namespace Varnholt;
using namespace platform;
using flowtest::kDt;
using flowtest::SceneTest;
using flowtest::States;

namespace {

// Plays levels to a win on the real game and compares what the menu draws with what the data
// manager stores. WinLevel opens the menu, FinishFill runs frames until the fill ends and the next
// button appears, and Next clicks that button to return to Home, so a test calls them in that
// order. The skill index and the progress towards it live in the stored data and carry over from
// win to win. Tests that loop over cases therefore end the run and delete its directory before the
// next case, while the quit test keeps the directory to relaunch on it.
struct WinMenuTest : SceneTest {
    MenuWin* win() const { return game()->menuWin.get(); }
    Skill* skill(int i) const { return maps()->unlockableSkills.at(size_t(i)).get(); }
    bool nextShown() const { return win()->bNext->gameObject()->activeInHierarchy(); }
    // Plays the level and wins it; the menu opens in this frame.
    void WinLevel() {
        Play();
        game()->SetState(States::Win);
        // A failed ASSERT leaves only this helper, so the calling test still runs its next line.
        ASSERT_EQ(state(), States::Win);
    }
    void FinishFill() {
        // The limit is the animation's length plus 0.2 s of slack, so a next button that comes too
        // late fails here.
        ASSERT_TRUE(RunUntil([&] { return nextShown(); }, MenuWin::FILL_TIME + 0.2f));
    }
    void Next() {
        Frames(1);  // a menu connects its buttons before its first frame
        ASSERT_TRUE(engine->System<UISystem>().ClickByName("bNext"));
        Frames(2);
        ASSERT_EQ(state(), States::Home);
    }
};

}  // namespace

// All four wins share one run because each starts from the progress the last one stored. On the
// third win the fill starts at 0.5 while the store already holds 0.75. On the fourth the store
// holds 1 until the fill ends, then the index moves to 1 and the progress returns to 0.
TEST_F(WinMenuTest, EachWinFillsItsShareAndTheFourthUnlocksTheSkillAndAimsAtTheNext) {
    StartRun();
    ASSERT_EQ(skill(0)->addAmout, 0.25f);
    for (int w = 1; w <= 4; ++w) {
        SCOPED_TRACE(w);
        WinLevel();
        EXPECT_TRUE(win()->skillUnlocking->activeSelf());
        EXPECT_FALSE(win()->banner->activeSelf());
        EXPECT_EQ(win()->iFill->sprite, skill(0)->sprite);
        EXPECT_EQ(win()->iFillBack->sprite, skill(0)->sprite);
        // Multiples of 0.25 are exact in a float, so this can be compared without a tolerance.
        EXPECT_EQ(win()->iFill->fillAmount(), 0.25f * float(w - 1))
            << "the fill starts at the stored progress";
        EXPECT_FLOAT_EQ(data()->GetSkillUnlock(), w < 4 ? 0.25f * float(w) : 1.f)
            << "the share is stored before the animation";
        Frames(int(0.75f / kDt));
        EXPECT_FALSE(nextShown()) << "hidden while it fills";
        float mid = win()->iFill->fillAmount();
        EXPECT_GT(mid, 0.25f * float(w - 1));
        EXPECT_LT(mid, 0.25f * float(w));
        // The label follows the moving fill, not the stored share: a fill of 0.125 reads "12%".
        EXPECT_EQ(win()->tFill->text(), std::to_string(int(mid * 100)) + "%");
        FinishFill();
        // The label gets one more frame to catch up with the final fill before its text is read.
        Frames(1);
        EXPECT_EQ(win()->tFill->text(), std::to_string(25 * w) + "%");
        EXPECT_EQ(data()->GetSkillIndex(), w < 4 ? 0 : 1);
        EXPECT_FLOAT_EQ(data()->GetSkillUnlock(), w < 4 ? 0.25f * float(w) : 0.f);
        Next();
    }
    EXPECT_EQ(maps()->GetSkillToload(), skill(1));
    WinLevel();
    EXPECT_EQ(win()->iFill->sprite, skill(1)->sprite);
    EXPECT_EQ(win()->iFill->fillAmount(), 0.f);

    // The percentage is the fill truncated toward zero.
    FinishFill();
    // Set by hand only after the animation is over. The value tells the two roundings apart: 57.6
    // truncates to 57 but would round to 58.
    win()->iFill->SetFillAmount(0.576f);
    Frames(1);
    EXPECT_EQ(win()->tFill->text(), "57%");
}

// Each case writes the progress and the share itself, then wins once. With 0.8 and 0.4 the sum
// passes 1, the skill unlocks and the store ends at 0, so the surplus 0.2 is not carried over. The
// fifths are added up in code so that the case includes float rounding.
TEST_F(WinMenuTest, ASkillUnlocksExactlyWhenTheFillReachesOne) {
    struct Case {
        float stored, share;
        float fillEnd;
        bool unlocks;
        float storedAfter;
    } cases[] = {
        {0, 0.25f, 0.25f, false, 0.25f},
        {0.8f, 0.4f, 1, true, 0},                       // 1.2 stored: the fill stops at 1
        {0.7499f, 0.25f, 0.9999f, false, 0.9999f},      // just below 1: no unlock
        {0.9999f, 0.25f, 1, true, 0},                   // the next win does it
        {1.3f, 0.25f, 0.25f, false, 0.25f},             // 1 or more found on opening: dealt with first
        {0.2f + 0.2f + 0.2f + 0.2f, 0.2f, 1, true, 0},  // fifths, as the later skills are earned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " + " << c.share);
        StartRun();
        data()->SetFloat(DataManager::SKILLUNLOCK, c.stored);
        skill(0)->addAmout = c.share;
        WinLevel();
        FinishFill();
        // The tolerance must stay well below 0.0001, or an end at 0.9999 could not be told from a
        // full 1.
        EXPECT_NEAR(win()->iFill->fillAmount(), c.fillEnd, 1e-5f);
        EXPECT_NEAR(data()->GetSkillUnlock(), c.storedAfter, 1e-5f);
        int index = c.stored >= 1 ? 1 : 0;  // progress found complete counts as the unlock it was
        EXPECT_EQ(data()->GetSkillIndex(), index + (c.unlocks ? 1 : 0));
        EXPECT_EQ(maps()->currentUnlockingIndex, data()->GetSkillIndex());
        EndRun();
        std::filesystem::remove_all(dir);
    }
}

TEST_F(WinMenuTest, BossWinsAndWinsPastTheLastSkillShowTheBannerAndNextAtOnce) {
    struct Case {
        int level, skillIndex;
        const char* line;
    } cases[] = {{6, 0, "BOSS DEFEATED!"}, {2, 5, "ALL SKILLS UNLOCKED!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        StartRun(c.level);
        data()->SetSkillIndex(c.skillIndex);
        // The maps manager keeps its own unlocking index, so it has to be set up again after the
        // stored one changes. Index 5 is one past the last of the five skills.
        maps()->SetupUnlockSkillIndex();
        // Neither 0 nor 1, so both an added share and a reset would show up below.
        data()->SetFloat(DataManager::SKILLUNLOCK, 0.5f);
        WinLevel();
        // No frame has run since the win, which is what "at once" means here.
        EXPECT_TRUE(nextShown());
        EXPECT_TRUE(win()->banner->activeSelf());
        EXPECT_FALSE(win()->skillUnlocking->activeSelf());
        EXPECT_EQ(win()->tBanner->text(), c.line);
        EXPECT_EQ(data()->GetSkillUnlock(), 0.5f) << "no progress added";
        EXPECT_EQ(data()->GetSkillIndex(), c.skillIndex);
        Next();
        // Left out for the other case, where no skill remains to show progress for.
        if (c.skillIndex == 0) {  // the next, normal win shows its progress without the boss's banner
            WinLevel();
            EXPECT_TRUE(win()->skillUnlocking->activeSelf());
            EXPECT_FALSE(win()->banner->activeSelf());
            EXPECT_FLOAT_EQ(data()->GetSkillUnlock(), 0.75f);
        }
        EndRun();
        std::filesystem::remove_all(dir);
    }
}

// The share is stored when the menu opens, but the index moves only when the fill ends. Quitting
// at a stored 0.75 thus leaves 1 with index 0; the next win first settles that unlock, then adds
// its own share and ends at index 1 with 0.25.
TEST_F(WinMenuTest, QuittingDuringTheFillKeepsTheShareAndACompletedSkill) {
    struct Case {
        float stored;
        int indexAfterRelaunchWin;
        float storedAfterRelaunchWin;
    } cases[] = {{0, 0, 0.5f}, {0.75f, 1, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        StartRun();
        data()->SetFloat(DataManager::SKILLUNLOCK, c.stored);
        WinLevel();
        Frames(int(0.5f / kDt));
        EndRun();  // the app is gone mid-animation

        // The directory was not deleted, so this run starts from what the last one stored.
        StartRun(0);
        EXPECT_FLOAT_EQ(data()->GetSkillUnlock(), c.stored + 0.25f);
        EXPECT_EQ(data()->GetSkillIndex(), 0);
        WinLevel();
        FinishFill();
        EXPECT_EQ(data()->GetSkillIndex(), c.indexAfterRelaunchWin);
        EXPECT_FLOAT_EQ(data()->GetSkillUnlock(), c.storedAfterRelaunchWin);
        EndRun();
        std::filesystem::remove_all(dir);
    }
}

// The lines the menu composes (a skill's name, "{0} UNLOCKED!", the banners) stay inside their boxes in
// every language, however long the skill's name is there.
TEST_F(WinMenuTest, EveryLineTheMenuWritesFitsItsBoxInEveryLanguage) {
    StartRun();
    auto regular = Font::Default();
    auto bold = Font::DefaultBold();
    ASSERT_TRUE(regular && bold);
    // Lays the text out again with the menu's own font size and box, then compares the measured
    // width and height. The menu may shrink a line to make it fit, but not below size 28.
    auto fits = [&](Text* t, const std::string& what) {
        glm::vec2 box = t->rectTransform()->rect().size;
        TextLayoutSettings s;
        s.size = float(t->fontSize);
        s.rectSize = box;
        TextLayout layout = LayoutText({{t->text(), t->bold}}, *regular, bold.get(), s);
        EXPECT_LE(layout.size.x, box.x) << what << " \"" << t->text() << "\"";
        EXPECT_LE(float(layout.lines) * regular->LineHeight(s.size), box.y)
            << what << " \"" << t->text() << "\" at " << t->fontSize << ": " << layout.lines << " lines";
        EXPECT_GE(t->fontSize, 28) << what << " \"" << t->text() << "\": still large enough to read";
    };
    int skills = int(maps()->unlockableSkills.size());
    ASSERT_EQ(skills, 5);
    ASSERT_GE(vh()->i18nManager->i18NResourcesManager->i18ns.size(), 10u);
    for (auto& [lang, table] : vh()->i18nManager->i18NResourcesManager->i18ns) {
        vh()->dataManager->SetLanguage(lang);
        // Runs one past the last skill: with i equal to skills nothing is left to unlock and the
        // banner is measured instead.
        for (int i = 0; i <= skills; ++i) {
            std::string what = lang + " skill " + std::to_string(i);
            data()->SetSkillIndex(i);
            maps()->SetupUnlockSkillIndex();
            data()->ResetSkillUnlock();
            // Leaves exactly one share to go: a share of 0.25 stores 0.75, which this win brings
            // to 1.
            if (i < skills) data()->AddSkillUnlock(1 - skill(i)->addAmout);  // this win completes it
            WinLevel();
            ASSERT_EQ(maps()->GetSkillToload(), i < skills ? skill(i) : nullptr) << what;
            if (i == skills) {
                fits(win()->tBanner.get(), what + " banner");
            } else {
                // Measured before and after the fill, because the same text object shows the name
                // first and the unlocked line afterwards.
                fits(win()->tSkill.get(), what + " name");
                FinishFill();
                fits(win()->tSkill.get(), what + " unlocked");
            }
            game()->SetState(States::Home);  // past the next button's interstitial
            Frames(1);
        }
    }
}
