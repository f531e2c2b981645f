#pragma once
// VHManager: the framework root; finds its managers, counts launches and pairs the game's start and finish
// reports. One instance lives for the whole run and survives scene loads.
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/basemanager.h"
#include "framework/vhconfig.h"
#include "platform/core/event.h"

#ifndef COCKPIT_RELEASE_BUILD
#define COCKPIT_DEVELOPMENT_BUILD_DEFAULT true
#else
#define COCKPIT_DEVELOPMENT_BUILD_DEFAULT false
#endif

namespace Varnholt::GameUtils {

class ABTestingManager;
class AdsManager;
class AnalyticsManager;
class SocialManager;
class GdprManager;
class I18nManager;
class MmpManager;
class NoInternetManager;
class PushNotificationManager;
class RateManager;
class RequestManager;
class SettingManager;
class SoundManager;
class VibrationManager;
class VHDataManager;

// The framework is three libraries in an order: this folder's (the root and the managers every other one
// stands on), analytics over it, ads over both. The root names every manager, as its properties, but fills
// those of the folders above it through the lookups they add, and asks them what it needs through the
// answers they give it then (`Above`): this folder never includes theirs.
class VHManager : public BaseManager {
  public:
    // What the framework's own managers ask of the managers built over them. Each is filled by the lookup
    // of the folder that can answer; one nobody filled gives the quiet answer (no ad on screen, no consent
    // screen up, no sample, nothing sent).
    struct Above {
        std::function<bool()> adOnScreen;            // ads: an interstitial or rewarded ad covers the game
        std::function<void()> displayPrivacy;        // ads: the settings panel's privacy button
        std::function<std::string()> adUnitsReport;  // ads: the debug panel's lines on the ad units
        std::function<bool()> consentFlowShown;
        std::function<int()> consentFlowStatus;
        std::function<bool()> consentShown;         // analytics: the consent screen is up
        std::function<std::string()> playerSample;  // analytics: the player's A/B sample
        // analytics: sends an attribution event now; false while the attribution services have not started.
        std::function<bool(const std::string&)> sendMmpEvent;
    };
    // Run in the order added, by the creation hook after it found this folder's managers: a folder above
    // this one fills its managers' properties and its part of `Above` (from a static initialiser of its
    // own, as VHBehaviour::AddRegistryFill is used).
    static void AddManagerLookup(void (*lookup)(VHManager& root));

    // The one live root, set by the first root created.
    static inline platform::Ref<VHManager> instance;
    // The game's version: project(VERSION) in CMakeLists.txt, the one place it is written.
    static const std::string VERSION;
    // "v" + VERSION + "  sdk" + the framework's version: the settings panel's label and --version.
    static std::string VersionLabel();
    // Raw preference keys (no prefix, no version).
    static inline const std::string PLAYER_LAUNCH_COUNT = "VH_PLAYER_LAUNCH_COUNT";
    static inline const std::string PLAYER_GAME_COUNT = "VH_PLAYER_GAME_COUNT";
    static inline const std::string PLAYER_FIRST_DAY = "VH_PLAYER_FIRST_DAY";
    static inline const std::string PLAYER_RETENTION_D = "VH_PLAYER_RETENTION_D";
    // Attribution events waiting for the attribution services to start, as a JSON list of names.
    static inline const std::string PLAYER_MMP_QUEUE = "VH_PLAYER_MMP_QUEUE";

    // A development build keeps the configuration's debug output; a release build (false) clears every log
    // category and the A/B debug log when the root starts. Defaults to development unless the build defines
    // COCKPIT_RELEASE_BUILD; the app may set it before the scene loads.
    static inline bool developmentBuild = COCKPIT_DEVELOPMENT_BUILD_DEFAULT;
    // A service left unconfigured ("[Social] not init"): expected while developing, so an information
    // line in a development build and a warning in a release build; each text once per root.
    void NoteUnconfigured(const std::string& msg);

    // The configuration asset; when nothing set it before the creation hook, the hook loads
    // VHConfig::Create().
    std::shared_ptr<VHConfig> vhConfig;

    // Filled once by the creation hook from the root's descendants; never reassigned.
    platform::Ref<ABTestingManager> abTestingManager;
    platform::Ref<AdsManager> adsManager;
    platform::Ref<AnalyticsManager> analyticsManager;
    platform::Ref<SocialManager> socialManager;
    platform::Ref<GdprManager> gdprManager;
    platform::Ref<I18nManager> i18nManager;
    platform::Ref<MmpManager> mmpManager;
    platform::Ref<NoInternetManager> noInternetManager;
    platform::Ref<PushNotificationManager> pushNotificationManager;
    platform::Ref<RateManager> rateManager;
    platform::Ref<RequestManager> requestManager;
    platform::Ref<SettingManager> settingManager;
    platform::Ref<SoundManager> soundManager;
    platform::Ref<VibrationManager> vibrationManager;
    platform::Ref<VHDataManager> dataManager;

    bool HasGameStarted() const { return _hasGameStarted; }

    Above above;
    bool IsAdOnScreen() const { return above.adOnScreen && above.adOnScreen(); }
    bool IsConsentShown() const { return above.consentShown && above.consentShown(); }
    std::string PlayerSample() const { return above.playerSample ? above.playerSample() : std::string(); }

    // Raised by OnGameStarted and OnGameFinished when they count (analytics opens and closes its game
    // record on them).
    platform::Event<int> onGameStarted;
    platform::Event<bool, float> onGameFinished;

    void Awake() override;

    // Reported by the game state machine; a start while a game runs, or a finish with none, is ignored.
    void OnGameStarted(int level);
    void OnGameFinished(bool levelComplete, float score = 0);

    bool IsFirstTimeAppLaunched() const { return GetPlayerLaunchCount() == 1; }
    int GetPlayerLaunchCount() const;

    // Launch and retention events, queued on the attribution services' start.
    void CheckMmpLaunchCountEvent();
    void CheckMmpRetentionEvent();
    // An attribution event (launch, retention, milestone): sent now when the attribution services run,
    // otherwise kept in the persisted queue and sent, in order, once they start, in this launch or a later
    // one.
    void QueueMmpEvent(const std::string& eventName);
    std::vector<std::string> QueuedMmpEvents() const;
    // Sends the queued events, in order, and empties the queue; run when the attribution services start.
    void FlushMmpQueue();
    bool IsTodayEventSent(int day) const;
    bool IsPlayerRetentionDay(int day);
    // The UTC date of the first retention check as short date text; stored on the first call.
    std::string GetPlayerFirstDay();

    // Short date text of a UTC time ("MM/dd/yyyy", this platform's culture-invariant short date), and back.
    static std::string ShortDate(std::chrono::system_clock::time_point t);
    static bool ParseShortDate(const std::string& text, std::chrono::sys_days& out);

  private:
    bool _hasGameStarted = false;
    std::set<std::string> _notes;
};

}  // namespace Varnholt::GameUtils
