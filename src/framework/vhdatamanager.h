#pragma once
// VHDataManager: the framework's persisted state (sound, music and vibration flags, consent, language,
// advertising id, ad and level counters, first-launch time, carried-over revenues) and its milestone events.
#include <map>
#include <string>
#include <vector>

#include "core/adatamanager.h"

namespace Varnholt::GameUtils {

class VHDataManager : public ADataManager {
  public:
    static inline const std::string ADVERTISING_ID = "ADVERTISING_ID";
    static inline const std::string IOS_CONSENT_SHOWN = "IOS_CONSENT_SHOWN";
    static inline const std::string VIBRATION = "VIBRATION";
    static inline const std::string SOUNDEFFECT = "SOUNDEFFECT";
    static inline const std::string SOUNDMUSIC = "SOUNDMUSIC";
    static inline const std::string CINDER_REVENUE = "CINDER_REVENUE";
    static inline const std::string LANGUAGE = "LANGUAGE";
    static inline const std::string GDPR_ADS = "GDPR_ADS";
    static inline const std::string GDPR_ANALYTICS = "GDPR_ANALYTICS";
    static inline const std::string INTERSTITIALS_NB = "INTERSTITIALS_NB";
    static inline const std::string REWARDEDS_NB = "REWARDEDS_NB";
    static inline const std::string TIMESTAMP = "TIMESTAMP";
    static inline const std::string LEVEL_PLAYED = "LEVEL_PLAYED";
    static inline const std::string LEVEL_WON = "LEVEL_WON";
    static constexpr int DEFAULT_VIBRATION = 1;
    static constexpr int DEFAULT_SOUNDEFFECT = 1;
    static constexpr int DEFAULT_SOUNDMUSIC = 1;

    const std::vector<int> interstitialsWatchedMilestones{10, 15, 20};
    const std::vector<int> rewardedsWatchedMilestones{2, 5, 7};
    const std::vector<int> levelPlayedMilestones{1, 5, 10, 20, 50};

    VHDataManager() : ADataManager("", 1) {}

    // Registers with the registry, then stores the first-launch time once.
    void Awake() override;

    std::string GetAdvertisingId() const { return GetString(ADVERTISING_ID, ""); }
    void SetAdvertisingId(const std::string& id) const { SetString(ADVERTISING_ID, id); }
    bool GetIosConsentFlowShown() const { return GetBool(IOS_CONSENT_SHOWN, false); }
    void SetIosConsentFlowShown() const { SetBool(IOS_CONSENT_SHOWN, true); }

    // A flag reads as on exactly when the stored integer is 1; a toggle stores the opposite.
    bool GetVibration() const { return GetInt(VIBRATION, DEFAULT_VIBRATION) == 1; }
    void SetVibration(bool enable) const { SetInt(VIBRATION, enable ? 1 : 0); }
    void ToggleVibration() const { SetVibration(!GetVibration()); }
    bool GetSoundEffect() const { return GetInt(SOUNDEFFECT, DEFAULT_SOUNDEFFECT) == 1; }
    void SetSoundEffect(bool enable) const { SetInt(SOUNDEFFECT, enable ? 1 : 0); }
    void ToggleSoundEffect() const { SetSoundEffect(!GetSoundEffect()); }
    bool GetSoundMusic() const { return GetInt(SOUNDMUSIC, DEFAULT_SOUNDMUSIC) == 1; }
    void SetSoundMusic(bool enable) const { SetInt(SOUNDMUSIC, enable ? 1 : 0); }
    void ToggleSoundMusic() const { SetSoundMusic(!GetSoundMusic()); }

    std::map<std::string, double> GetCinderRevenue() const;
    void SetCinderRevenue(const std::map<std::string, double>& dict) const;

    std::string GetLanguage() const { return GetString(LANGUAGE, "EN"); }
    void SetLanguage(const std::string& lang) const { SetString(LANGUAGE, lang); }
    bool HasLanguage() const { return HasKey(LANGUAGE); }

    bool GetGdprAds() const { return GetBool(GDPR_ADS, true); }
    void SetGdprAds(bool consent) const { SetBool(GDPR_ADS, consent); }
    bool GetGdprAnalytics() const { return GetBool(GDPR_ANALYTICS, true); }
    void SetGdprAnalytics(bool analytics) const { SetBool(GDPR_ANALYTICS, analytics); }

    int GetInterstitialsNb() const { return GetInt(INTERSTITIALS_NB, 0); }
    void IncrementInterstitialsNb() const;
    int GetRewardedsNb() const { return GetInt(REWARDEDS_NB, 0); }
    void IncrementRewardedsNb() const;
    int GetLevelPlayed() const { return GetInt(LEVEL_PLAYED, 0); }
    int GetLevelWon() const { return GetInt(LEVEL_WON, 0); }
    // One more level finished (and won when `win`), with their milestone events, then "vh_level_finished".
    void IncrementLevelPlayed(bool win) const;

    // Whole Unix seconds of the device clock, and the seconds since the first launch.
    static long long GetTimestamp();
    long long GetDiffTimestamp() const { return GetTimestamp() - GetLong(TIMESTAMP, 0); }

    // At the first milestone equal to `value`: the attribution event value + endString, and the
    // analytics-service event "vh_" + value + endString (only with analytics consent).
    void CheckMmpEvent(int value, const std::vector<int>& milestones, const std::string& endString) const;

  private:
    const std::vector<int> _levelsReachedMilestones{3, 5, 7, 10, 15, 20, 25, 30, 40, 50};
    void LogAnalyticsEvent(const std::string& name) const;
};

}  // namespace Varnholt::GameUtils
