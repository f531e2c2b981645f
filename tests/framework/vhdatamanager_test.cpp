/*
 * Runs VHDataManager over the fixture's preferences file and checks what it stores, what it reads
 * back and which events its counters raise. Some expectations look at PlayerPrefs directly,
 * because the stored key and value must stay readable by the next launch. Events come out in two
 * places: the analytics service's list, which is static and cleared by the fixture, and the root's
 * queue of attribution events, which belongs to the VHManager that Build returns.
 */
#include "framework/vhdatamanager.h"

#include <climits>
#include <optional>

#include "framework_fixture.h"

using namespace Varnholt::GameUtils;
using namespace platform;
using fwtest::FrameworkTest;

namespace {
std::vector<std::string> AnalyticsNames() {
    std::vector<std::string> out;
    for (auto& e : AnalyticsService::events()) out.push_back(e.name);
    return out;
}
using Names = std::vector<std::string>;
}  // namespace

TEST_F(FrameworkTest, FlagsReadOnOnlyWhenStoredAsOneAndTogglesStoreTheOpposite) {
    VHDataManager* data = Build()->dataManager.get();
    EXPECT_TRUE(data->GetSoundEffect());
    data->ToggleSoundEffect();
    // The fallback of -1 tells a missing key from a stored 0, which would otherwise both look like
    // off.
    EXPECT_EQ(PlayerPrefs::GetInt("SOUNDEFFECT1", -1), 0) << "stored under the key + version";
    EXPECT_FALSE(data->GetSoundEffect());
    data->ToggleSoundEffect();
    EXPECT_EQ(PlayerPrefs::GetInt("SOUNDEFFECT1", -1), 1);

    PlayerPrefs::SetInt("VIBRATION1", 2);  // anything but 1 reads as off
    EXPECT_FALSE(data->GetVibration());
    // The toggle works on what the getter says, not on the raw number: 2 reads as off, so the
    // opposite, 1, is stored.
    data->ToggleVibration();
    EXPECT_TRUE(data->GetVibration());
    EXPECT_TRUE(data->GetSoundMusic());

    // The localisation manager stored the device's language at its creation; an install without one:
    PlayerPrefs::DeleteKey("LANGUAGE1");
    // EN is only the getter's answer for a missing key; it is not written, so HasLanguage stays
    // false until SetLanguage.
    EXPECT_EQ(data->GetLanguage(), "EN");
    EXPECT_FALSE(data->HasLanguage());
    data->SetLanguage("FR");
    EXPECT_TRUE(data->HasLanguage());
    EXPECT_TRUE(data->GetGdprAds() && data->GetGdprAnalytics());
    EXPECT_TRUE(data->GetCinderRevenue().empty());
    data->SetCinderRevenue({{"net-a", 0.0004}});
    EXPECT_DOUBLE_EQ(data->GetCinderRevenue().at("net-a"), 0.0004);
}

// Each case plays two launches over one store: the first writes the time or finds an old one, the
// second, an hour later, must leave it alone.
TEST_F(FrameworkTest, FirstLaunchTimeIsWrittenOnceInSixtyFourBits) {
    using std::chrono::seconds;
    const auto now = std::chrono::duration_cast<seconds>(Device::Now().time_since_epoch());
    // The clock is set as an offset from the real one, so the wanted date has the present
    // subtracted. 4,102,444,800 is well past 2,147,483,647, the largest 32-bit int.
    const seconds after2038 = seconds(4'102'444'800) - now;  // 2100-01-01, past a 32-bit int
    struct Case {
        const char* name;
        seconds installedAt;             // the clock at the first launch
        std::optional<int> storedAsInt;  // an older build's 32-bit value, already in the store
    };
    for (const Case& c : {Case{"today", seconds(0), {}}, Case{"after 2038", after2038, {}},
                          Case{"an old 32-bit value", seconds(0), 1'700'000'000}}) {
        SCOPED_TRACE(c.name);
        Restart();
        // The file survives Restart, so the previous case's timestamp has to go. Clock and old
        // value are then set before Build, since creating the root is what writes the first launch
        // time.
        PlayerPrefs::DeleteAll();
        Device::SetClockOffset(c.installedAt);
        if (c.storedAsInt) PlayerPrefs::SetInt("TIMESTAMP1", *c.storedAsInt);
        Build();
        const std::int64_t first = PlayerPrefs::GetInt64("TIMESTAMP1", 0);
        if (c.storedAsInt) {
            EXPECT_EQ(first, *c.storedAsInt) << "read as it is";
        } else {
            // The real clock goes on between the write and this reading, hence the two seconds of
            // tolerance.
            EXPECT_NEAR(double(first), double(VHDataManager::GetTimestamp()), 2);
        }
        Restart();
        Device::SetClockOffset(c.installedAt + seconds(3600));
        VHDataManager* data = Build()->dataManager.get();
        EXPECT_EQ(PlayerPrefs::GetInt64("TIMESTAMP1", 0), first) << "never written again";
        EXPECT_NEAR(double(data->GetDiffTimestamp()), double(VHDataManager::GetTimestamp() - first), 2);
        // The old value is a fixed date, so its distance from now depends on the day the test
        // runs; only a first launch made here is 3600 seconds ago.
        if (!c.storedAsInt) {
            EXPECT_NEAR(double(data->GetDiffTimestamp()), 3600, 2);
        }
    }
}

// The framework alone has no attribution services: each milestone's attribution event waits in the root's
// queue (tests/ads sends it).
TEST_F(FrameworkTest, CountersRaiseTheirMilestoneEvents) {
    VHManager* vh = Build();
    VHDataManager* data = vh->dataManager.get();
    struct Case {
        const char* name;
        std::function<void()> step;
        int steps;
        Names lastEvents;         // analytics-service events of the last step
        const char* attribution;  // attribution event of the last step, or null
    };
    // The cases share one store and build on each other, so their order matters. Played and won
    // levels count separately: the fourth level is the third win and raises 3_level_reached, while
    // the fifth, though lost, raises 5_level_played.
    const Case cases[] = {
        {"tenth interstitial",
         [&] { data->IncrementInterstitialsNb(); },
         10,
         {"vh_10_interstitials_watched"},
         "10_interstitials_watched"},
        {"eleventh interstitial", [&] { data->IncrementInterstitialsNb(); }, 1, {}, nullptr},
        {"second rewarded",
         [&] { data->IncrementRewardedsNb(); },
         2,
         {"vh_2_rewardeds_watched"},
         "2_rewardeds_watched"},
        {"first level, lost",
         [&] { data->IncrementLevelPlayed(false); },
         1,
         {"vh_1_level_played", "vh_level_finished"},
         "1_level_played"},
        {"second level, won", [&] { data->IncrementLevelPlayed(true); }, 1, {"vh_level_finished"}, nullptr},
        {"third level, won", [&] { data->IncrementLevelPlayed(true); }, 1, {"vh_level_finished"}, nullptr},
        {"fourth level, third win",
         [&] { data->IncrementLevelPlayed(true); },
         1,
         {"vh_3_level_reached", "vh_level_finished"},
         "3_level_reached"},
        {"fifth level, lost",
         [&] { data->IncrementLevelPlayed(false); },
         1,
         {"vh_5_level_played", "vh_level_finished"},
         "5_level_played"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> queued;
        for (int i = 0; i < c.steps; ++i) {
            // Clearing before each step leaves only the last step's events to compare; for the
            // tenth interstitial, the first nine merely bring the counter there.
            AnalyticsService::ClearEvents();
            // Nothing empties the queue here, so it grows from case to case. The copy taken just
            // before the step is the expected start, to which at most one event is added.
            queued = vh->QueuedMmpEvents();
            c.step();
        }
        EXPECT_EQ(AnalyticsNames(), c.lastEvents);
        if (c.attribution) queued.push_back(c.attribution);
        EXPECT_EQ(vh->QueuedMmpEvents(), queued);
    }
    EXPECT_EQ(data->GetInterstitialsNb(), 11);
    EXPECT_EQ(data->GetRewardedsNb(), 2);
    EXPECT_EQ(data->GetLevelPlayed(), 5);
    EXPECT_EQ(data->GetLevelWon(), 3);
}

// One more than INT_MAX would overflow a signed int, which is undefined in C++, so a full counter
// has to stay where it is. A won level moves two counters at once, played and won.
TEST_F(FrameworkTest, CountersEditedToTheEndOfTheirRangeStayThere) {
    VHDataManager* data = Build()->dataManager.get();
    for (const std::string* key : {&VHDataManager::INTERSTITIALS_NB, &VHDataManager::REWARDEDS_NB,
                                   &VHDataManager::LEVEL_PLAYED, &VHDataManager::LEVEL_WON})
        data->SetInt(*key, INT_MAX);
    data->IncrementInterstitialsNb();
    data->IncrementRewardedsNb();
    data->IncrementLevelPlayed(true);
    EXPECT_EQ(data->GetInterstitialsNb(), INT_MAX);
    EXPECT_EQ(data->GetRewardedsNb(), INT_MAX);
    EXPECT_EQ(data->GetLevelPlayed(), INT_MAX);
    EXPECT_EQ(data->GetLevelWon(), INT_MAX);
}

// With consent, this first level would raise vh_1_level_played and vh_level_finished. The list is
// not cleared after Build, so it also shows that creating the root raised nothing.
TEST_F(FrameworkTest, DeclinedAnalyticsSendsNoAnalyticsServiceEvent) {
    VHDataManager* data = Build()->dataManager.get();
    data->SetGdprAnalytics(false);
    data->IncrementLevelPlayed(true);
    EXPECT_TRUE(AnalyticsService::events().empty());
}
