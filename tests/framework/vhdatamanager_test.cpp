/*
 * Checks the stored player data: switches, language, first launch time and the counters that raise
 * milestone events. Values go through the preferences under a key with a version suffix, and
 * several tests read that raw entry to confirm what was written. Counter steps send analytics
 * events directly and attribution events through the log category mmp, so both are inspected after
 * a step. Restart stands for a new run on the same install, which keeps the preferences.
 */
#include "framework/vhdatamanager.h"

#include <climits>

#include "framework_fixture.h"

using namespace Varnholt::GameUtils;
using namespace platform;
using fwtest::FrameworkTest;

namespace {
// Keeps the order in which the events were sent, so comparing with a list also checks that the
// milestone comes before vh_level_finished.
std::vector<std::string> AnalyticsNames() {
    std::vector<std::string> out;
    for (auto& e : AnalyticsService::events()) out.push_back(e.name);
    return out;
}
using Names = std::vector<std::string>;
// Works only while the mmp category is enabled; each test that counts these lines turns it on
// before the build and clears the categories at its end.
int MmpLines(const LogCapture& log) {
    int n = 0;
    for (auto& l : log.lines()) n += l.category == "mmp";
    return n;
}
}  // namespace

TEST_F(FrameworkTest, FlagsReadOnOnlyWhenStoredAsOneAndTogglesStoreTheOpposite) {
    VHDataManager* data = Build()->dataManager.get();
    EXPECT_TRUE(data->GetSoundEffect());
    data->ToggleSoundEffect();
    // The fallback of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(PlayerPrefs::GetInt("SOUNDEFFECT1", -1), 0) << "stored under the key + version";
    EXPECT_FALSE(data->GetSoundEffect());
    data->ToggleSoundEffect();
    EXPECT_EQ(PlayerPrefs::GetInt("SOUNDEFFECT1", -1), 1);

    PlayerPrefs::SetInt("VIBRATION1", 2);  // anything but 1 reads as off
    EXPECT_FALSE(data->GetVibration());
    // The toggle goes by what the getter reports. A stored 2 reads as off, so the result is 1 and
    // not some value computed from 2.
    data->ToggleVibration();
    EXPECT_TRUE(data->GetVibration());
    EXPECT_TRUE(data->GetSoundMusic());

    // The localisation manager stored the device's language at its creation; an install without one:
    PlayerPrefs::DeleteKey("LANGUAGE1");
    // EN is a fallback that is returned without being stored, so HasLanguage stays false until a
    // language is set.
    EXPECT_EQ(data->GetLanguage(), "EN");
    EXPECT_FALSE(data->HasLanguage());
    data->SetLanguage("FR");
    EXPECT_TRUE(data->HasLanguage());
    EXPECT_TRUE(data->GetGdprAds() && data->GetGdprAnalytics());
    EXPECT_TRUE(data->GetCinderRevenue().empty());
    data->SetCinderRevenue({{"net-a", 0.0004}});
    EXPECT_DOUBLE_EQ(data->GetCinderRevenue().at("net-a"), 0.0004);
}

TEST_F(FrameworkTest, FirstLaunchTimeIsWrittenOnce) {
    VHDataManager* data = Build()->dataManager.get();
    const int first = PlayerPrefs::GetInt("TIMESTAMP1", 0);
    // The tolerance of 2 seconds covers the time between writing the entry and reading the clock
    // here.
    EXPECT_NEAR(first, VHDataManager::GetTimestamp(), 2);
    Restart();
    // Moves the clock one hour ahead for the second run. The first launch time must stay, so the
    // difference becomes 3600.
    Device::SetClockOffset(std::chrono::seconds(3600));
    // The old pointer belonged to the previous engine and must be fetched again after Restart.
    data = Build()->dataManager.get();
    EXPECT_EQ(PlayerPrefs::GetInt("TIMESTAMP1", 0), first);
    EXPECT_NEAR(data->GetDiffTimestamp(), 3600, 2);
}

TEST_F(FrameworkTest, CountersRaiseTheirMilestoneEvents) {
    Log::EnableCategory("mmp");
    config->AndroidBanner = "unit-b";  // an ad unit: the attribution services start
    VHDataManager* data = Build()->dataManager.get();
    struct Case {
        const char* name;
        std::function<void()> step;
        int steps;
        Names lastEvents;         // analytics-service events of the last step
        const char* attribution;  // attribution event of the last step, or null
    };
    // The cases share one data manager and build on each other, so their order matters. Levels two
    // to four are won, which makes the fourth level played the third one won and raises
    // 3_level_reached. After the third level there are three played but only two won, so no
    // milestone is due.
    const Case cases[] = {
        {"tenth interstitial",
         [&] { data->IncrementInterstitialsNb(); },
         10,
         {"vh_10_interstitials_watched"},
         "event 10_interstitials_watched"},
        {"eleventh interstitial", [&] { data->IncrementInterstitialsNb(); }, 1, {}, nullptr},
        {"second rewarded",
         [&] { data->IncrementRewardedsNb(); },
         2,
         {"vh_2_rewardeds_watched"},
         "event 2_rewardeds_watched"},
        {"first level, lost",
         [&] { data->IncrementLevelPlayed(false); },
         1,
         {"vh_1_level_played", "vh_level_finished"},
         "event 1_level_played"},
        {"second level, won", [&] { data->IncrementLevelPlayed(true); }, 1, {"vh_level_finished"}, nullptr},
        {"third level, won", [&] { data->IncrementLevelPlayed(true); }, 1, {"vh_level_finished"}, nullptr},
        {"fourth level, third win",
         [&] { data->IncrementLevelPlayed(true); },
         1,
         {"vh_3_level_reached", "vh_level_finished"},
         "event 3_level_reached"},
        {"fifth level, lost",
         [&] { data->IncrementLevelPlayed(false); },
         1,
         {"vh_5_level_played", "vh_level_finished"},
         "event 5_level_played"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.steps; ++i) {
            // Clearing before every step leaves the events of the last step alone. For the first
            // case these are those of the tenth interstitial.
            AnalyticsService::ClearEvents();
            log->Clear();
            c.step();
        }
        EXPECT_EQ(AnalyticsNames(), c.lastEvents);
        // The total is checked as well as the text, so an extra attribution event would be caught.
        EXPECT_EQ(MmpLines(*log), c.attribution ? 1 : 0);
        if (c.attribution) {
            EXPECT_EQ(log->Count(c.attribution), 1);
        }
    }
    EXPECT_EQ(data->GetInterstitialsNb(), 11);
    EXPECT_EQ(data->GetRewardedsNb(), 2);
    EXPECT_EQ(data->GetLevelPlayed(), 5);
    EXPECT_EQ(data->GetLevelWon(), 3);
    Log::ClearCategories();
}

TEST_F(FrameworkTest, CountersEditedToTheEndOfTheirRangeStayThere) {
    VHDataManager* data = Build()->dataManager.get();
    // Stored directly, since the range cannot be reached by counting.
    for (const std::string* key : {&VHDataManager::INTERSTITIALS_NB, &VHDataManager::REWARDEDS_NB,
                                   &VHDataManager::LEVEL_PLAYED, &VHDataManager::LEVEL_WON})
        data->SetInt(*key, INT_MAX);
    // Adding 1 to INT_MAX overflows a signed int, which is undefined behaviour, so each counter
    // has to stop at the limit.
    data->IncrementInterstitialsNb();
    data->IncrementRewardedsNb();
    // A won level raises both the played and the won counter, so this one call tests two limits.
    data->IncrementLevelPlayed(true);
    EXPECT_EQ(data->GetInterstitialsNb(), INT_MAX);
    EXPECT_EQ(data->GetRewardedsNb(), INT_MAX);
    EXPECT_EQ(data->GetLevelPlayed(), INT_MAX);
    EXPECT_EQ(data->GetLevelWon(), INT_MAX);
}

TEST_F(FrameworkTest, DeclinedAnalyticsSendsNoAnalyticsServiceEvent) {
    Log::EnableCategory("mmp");
    config->AndroidBanner = "unit-b";  // an ad unit: the attribution services start
    VHDataManager* data = Build()->dataManager.get();
    // Consent is withdrawn before the first level, whose milestone would otherwise be sent to both
    // services.
    data->SetGdprAnalytics(false);
    data->IncrementLevelPlayed(true);
    EXPECT_TRUE(AnalyticsService::events().empty());
    EXPECT_EQ(log->Count("no event 1_level_played: analytics consent declined"), 1)
        << "no attribution event either";
    Log::ClearCategories();
}
