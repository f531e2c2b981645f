/*
 * Persists ad and level counts and turns chosen counts into events. Each increment reads the
 * stored number, adds one, writes it back and then compares it with a milestone list. A match goes
 * to the root's attribution queue and, with analytics consent, to the analytics service too. No
 * counter is held in a member, so the stored values are what getters and increments share.
 */
#include "framework/vhdatamanager.h"

#include <chrono>

#include "framework/vhmanager.h"
#include "platform/core/mathutil.h"
#include "platform/data/json.h"
#include "platform/services/analyticsservice.h"
#include "platform/services/device.h"

namespace Varnholt::GameUtils {

std::map<std::string, double> VHDataManager::GetCinderRevenue() const {
    return GetObject<std::map<std::string, double>>(CINDER_REVENUE, "{}");
}
void VHDataManager::SetCinderRevenue(const std::map<std::string, double>& dict) const {
    SetObject(CINDER_REVENUE, dict);
}

// The key test keeps later launches from overwriting the first time, from which GetDiffTimestamp
// measures.
void VHDataManager::Awake() {
    ADataManager::Awake();
    // 64 bits: an int would wrap in January 2038. A value stored as an int by an older build reads as it is.
    if (!HasKey(TIMESTAMP)) SetLong(TIMESTAMP, GetTimestamp());
}

long long VHDataManager::GetTimestamp() {
    auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(platform::Device::Now().time_since_epoch());
    // Integer division drops the fraction: 1999 ms gives 1.
    return ms.count() / 1000;
}

void VHDataManager::IncrementInterstitialsNb() const {
    int n = platform::AddClamped(GetInterstitialsNb(), 1);
    SetInt(INTERSTITIALS_NB, n);
    CheckMmpEvent(n, interstitialsWatchedMilestones, "_interstitials_watched");
}

void VHDataManager::IncrementRewardedsNb() const {
    int n = platform::AddClamped(GetRewardedsNb(), 1);
    SetInt(REWARDEDS_NB, n);
    CheckMmpEvent(n, rewardedsWatchedMilestones, "_rewardeds_watched");
}

// A loss counts as played only. A fifth win on the eighth level stores 8 and 5, and only the win
// count matches a milestone, giving "5_level_reached".
void VHDataManager::IncrementLevelPlayed(bool win) const {
    int played = platform::AddClamped(GetLevelPlayed(), 1);
    SetInt(LEVEL_PLAYED, played);
    CheckMmpEvent(played, levelPlayedMilestones, "_level_played");
    if (win) {
        int won = platform::AddClamped(GetLevelWon(), 1);
        SetInt(LEVEL_WON, won);
        CheckMmpEvent(won, _levelsReachedMilestones, "_level_reached");
    }
    LogAnalyticsEvent("vh_level_finished");
}

void VHDataManager::CheckMmpEvent(int value, const std::vector<int>& milestones,
                                  const std::string& endString) const {
    for (int m : milestones) {
        // Equality, not "at least": steps of one land on each milestone, while a count already
        // past one does not raise it again.
        if (m != value) continue;
        std::string name = std::to_string(value) + endString;
        VHManager* vh = VHMANAGER.get();
        if (vh) vh->QueueMmpEvent(name);
        LogAnalyticsEvent("vh_" + name);
        return;
    }
}

void VHDataManager::LogAnalyticsEvent(const std::string& name) const {
    // The analytics consent answer is honoured: declined, no analytics-service event leaves the device.
    if (!GetGdprAnalytics()) return;
    platform::AnalyticsService::LogEvent(name);
}

}  // namespace Varnholt::GameUtils
