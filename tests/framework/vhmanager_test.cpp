// The framework root with the framework library alone: the managers of analytics and ads are not linked.
#include <climits>
#include <set>

#include "core/vhbehaviour.h"
#include "framework/crosspromo.h"
#include "framework/ratemanager.h"
#include "framework/settingmanager.h"
#include "framework/soundmanager.h"
#include "framework/vhdatamanager.h"
#include "framework_fixture.h"
#include "platform/data/resources.h"
#include "platform/ui/button.h"

using namespace Varnholt;
using namespace Varnholt::GameUtils;
using namespace platform;
using fwtest::FrameworkTest;

namespace {
// Reads the preference itself, not the manager's getter, so it also works for a run whose root is
// gone.
int LaunchCount() {
    return PlayerPrefs::GetInt(VHManager::PLAYER_LAUNCH_COUNT, 0);
}
int GameCount() {
    return PlayerPrefs::GetInt(VHManager::PLAYER_GAME_COUNT, 0);
}
}  // namespace

TEST_F(FrameworkTest, LookupFindsTheCrossPromotionAmongHiddenObjectsOfAnyRoot) {
    GameObject* other = GameObject::Create("Promo");
    GameObject* box = GameObject::Create("Box", other->transform());
    // Hiding the object makes the lookup prove two things: that it sees inactive objects, and that
    // it looks beyond the root's own hierarchy.
    box->SetActive(false);
    Ads* promo = box->AddComponent<Ads>();
    VHManager* vh = Build();
    EXPECT_EQ(vh->crossPromo(), promo);
    EXPECT_EQ(vh->soundManager->crossPromo(), promo);
    vh->SetCrossPromo(nullptr);  // only the lookup fills it
    EXPECT_EQ(BaseManager::CROSSPROMO.get(), promo);
}

TEST_F(FrameworkTest, SecondRootDestroysItsOwnObjectAndLaunchesOnce) {
    // Two roots in the first scene: both exist before any creation hook runs.
    engine->scene().BeginBatch();
    GameObject* first = BuildFrameworkRoot(config);
    // A Ref turns false once its object is destroyed, so the check below is valid where a raw
    // pointer would dangle.
    Ref<GameObject> second = BuildFrameworkRoot(NewConfig());
    engine->scene().EndBatch();

    EXPECT_FALSE(second) << "the second root removed its own object during its creation hook";
    ASSERT_EQ(engine->scene().rootGameObjects().size(), 1u);
    // The root that wakes first keeps the place, and the later one gives way.
    EXPECT_EQ(VHManager::instance.get(), first->GetComponent<VHManager>());
    EXPECT_EQ(LaunchCount(), 1);
    EXPECT_EQ(log->Count("VHManager : Initialize !"), 1);
    EXPECT_TRUE(VHManager::instance->soundManager) << "the first root is untouched";

    // A root that a later scene brings along does the same.
    Ref<GameObject> late = BuildFrameworkRoot(NewConfig());
    // Gives the removal a frame to complete before the reference is tested.
    Frames(1);
    EXPECT_FALSE(late);
    EXPECT_EQ(LaunchCount(), 1);
}

TEST_F(FrameworkTest, LaunchCountGrowsOncePerRunInTheRawPreferences) {
    VHManager* vh = Build();
    EXPECT_EQ(vh->GetPlayerLaunchCount(), 1);
    EXPECT_TRUE(vh->IsFirstTimeAppLaunched());
    // Running frames must not count as launching; the count grows once, when the root is created.
    Frames(3);

    // From here the old vh pointer is stale, and it is replaced by the next Build.
    Restart();
    EXPECT_FALSE(VHManager::instance) << "the last run's root went with its engine";
    vh = Build();
    EXPECT_EQ(LaunchCount(), 2);
    EXPECT_EQ(vh->GetPlayerLaunchCount(), 2);
    EXPECT_FALSE(vh->IsFirstTimeAppLaunched());
    // The data manager would store such a value under the key plus version 1. The launch count
    // uses the bare key, so that entry must not exist.
    EXPECT_FALSE(PlayerPrefs::HasKey(VHManager::PLAYER_LAUNCH_COUNT + "1")) << "no version suffix";
}

TEST_F(FrameworkTest, LaunchAndGameCountsEditedToTheirEndStayThere) {
    // Written before Build, because the root raises the launch count during its creation.
    PlayerPrefs::SetInt(VHManager::PLAYER_LAUNCH_COUNT, INT_MAX);
    PlayerPrefs::SetInt(VHManager::PLAYER_GAME_COUNT, INT_MAX);
    VHManager* vh = Build();
    // Raises the game count, which is already at its end. An overflow to a negative number could
    // make an old install look new.
    vh->OnGameStarted(1);
    EXPECT_EQ(LaunchCount(), INT_MAX);
    EXPECT_EQ(GameCount(), INT_MAX);
    EXPECT_FALSE(vh->IsFirstTimeAppLaunched());
}

// Asked to, the rating popup asks after a won level only, and only where the configuration allows it.
TEST_F(FrameworkTest, TheRatingPopupAsksAfterAWonLevelOnly) {
    struct Case {
        bool allowed, won, asked;
    } cases[] = {{true, false, false}, {true, true, true}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "allowed " << c.allowed << " won " << c.won);
        Restart();
        config->RateBoxShow = c.allowed;
        VHManager* vh = Build();
        Frames(1);
        ASSERT_TRUE(vh->rateManager && vh->rateManager->popup);
        vh->rateManager->OnGameFinished(c.won);
        EXPECT_EQ(vh->rateManager->IsShow(), c.asked);
    }
}

// A service without its settings is what a development build expects (no SocialAppId in the shipped
// configuration): one information line; a release build without them is misconfigured and warns. Either
// says each text once, however often the service asks.
TEST_F(FrameworkTest, AnUnconfiguredServiceIsANoteInDevelopmentAWarningInRelease) {
    for (bool development : {true, false}) {
        SCOPED_TRACE(development ? "development" : "release");
        Restart();
        log->Clear();
        VHManager::developmentBuild = development;
        config = NewConfig();
        VHManager* vh = Build();
        vh->NoteUnconfigured("[Social] not init: no SocialAppId in the configuration");
        EXPECT_EQ(log->Count("[GameUtils][CONFIG][Social] not init"), 1);
        EXPECT_EQ(log->Count("[Social] not init", LogLevel::Warning), development ? 0 : 1);
    }
}

TEST_F(FrameworkTest, ShortDatesRoundTripAcrossMonthAndYearEnds) {
    using namespace std::chrono;
    std::chrono::sys_days d;
    ASSERT_TRUE(VHManager::ParseShortDate("12/31/2026", d));
    // Adding one day has to carry through both the month and the year.
    EXPECT_EQ(VHManager::ShortDate(d + days(1)), "01/01/2027");
    ASSERT_TRUE(VHManager::ParseShortDate("02/28/2028", d));
    // 2028 is a leap year, so February has a 29th day.
    EXPECT_EQ(VHManager::ShortDate(d + days(1)), "02/29/2028");
    // A number in the right place is not enough: month 13 and February 30 do not exist, and
    // trailing characters after a complete date are refused too.
    for (const char* bad : {"NoDate", "13/01/2026", "02/30/2026", "1/2/2026x", ""})
        EXPECT_FALSE(VHManager::ParseShortDate(bad, d)) << bad;
}

// Without analytics and ads (this program links neither), the root leaves their properties empty and asks
// them nothing: every answer is the quiet one, a game still counts, and attribution events wait.
TEST_F(FrameworkTest, TheRootRunsWithoutTheLibrariesAboveIt) {
    Resources::ResetRoots();  // an empty cache: the prefab is read, and its lines written, here
    VHManager* vh = Build();
    ASSERT_TRUE(vh);
    // The shipped prefab names every manager: those of analytics and ads are unknown types here, each
    // skipped with its line; the rest loads cleanly.
    const std::set<std::string> above = {"ABTestingManager",        "MmpManager",    "PrimaryMmpManager",
                                         "SecondaryMmpManager",     "AdsManager",    "AnalyticsManager",
                                         "AnalyticsServiceManager", "SocialManager", "GdprManager",
                                         "RequestManager"};
    std::set<std::string> skipped;
    for (auto& line : log->lines()) {
        if (line.level < LogLevel::Warning) continue;
        auto at = line.message.find("unknown component type '");
        if (at == std::string::npos) {
            ADD_FAILURE() << line.message;
            continue;
        }
        std::string type = line.message.substr(at + 24);
        skipped.insert(type.substr(0, type.find('\'')));
    }
    EXPECT_EQ(skipped, above);
    EXPECT_TRUE(vh->dataManager && vh->soundManager && vh->vibrationManager && vh->i18nManager &&
                vh->rateManager && vh->noInternetManager && vh->pushNotificationManager &&
                vh->settingManager);
    EXPECT_FALSE(vh->abTestingManager || vh->adsManager || vh->analyticsManager || vh->socialManager ||
                 vh->gdprManager || vh->mmpManager || vh->requestManager);
    EXPECT_FALSE(vh->IsAdOnScreen());
    EXPECT_FALSE(vh->IsConsentShown());
    EXPECT_EQ(vh->PlayerSample(), "");

    int started = 0, finished = 0;
    vh->onGameStarted.AddListener([&](int level) { started += level; });
    vh->onGameFinished.AddListener([&](bool won, float) { finished += won ? 10 : 1; });
    vh->OnGameStarted(2);
    vh->OnGameStarted(2);
    vh->OnGameFinished(true);
    vh->OnGameFinished(false);
    EXPECT_EQ(started, 2) << "raised once, with the level";
    EXPECT_EQ(finished, 10) << "raised once, with the outcome";
    EXPECT_EQ(GameCount(), 1);
    EXPECT_EQ(vh->dataManager->GetLevelWon(), 1);

    vh->QueueMmpEvent("a");
    vh->FlushMmpQueue();
    EXPECT_EQ(vh->QueuedMmpEvents(), (std::vector<std::string>{"1_level_played", "a"}))
        << "the first level's milestone and this one: nothing to send them to, so kept";

    // The settings panel's privacy button, which ads answers, does nothing (and the panel stays).
    vh->settingManager->Show();
    Frames(1);
    ASSERT_TRUE(vh->settingManager->bDataPrivacy);
    vh->settingManager->bDataPrivacy->onClick.Invoke();
    EXPECT_TRUE(vh->settingManager->gameObject()->activeInHierarchy());
}
