#pragma once
// VHManager: the framework root; finds its managers, counts launches and pairs the game's start and finish
// reports. One instance lives for the whole run and survives scene loads.
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/basemanager.h"
#include "framework/vhconfig.h"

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

class VHManager : public BaseManager {
  public:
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
    bool IsTodayEventSent(int day) const;
    bool IsPlayerRetentionDay(int day);
    // The UTC date of the first retention check as short date text; stored on the first call.
    std::string GetPlayerFirstDay();

    // Short date text of a UTC time ("MM/dd/yyyy", this platform's culture-invariant short date), and back.
    static std::string ShortDate(std::chrono::system_clock::time_point t);
    static bool ParseShortDate(const std::string& text, std::chrono::sys_days& out);

  private:
    void HookMmpQueue();
    void FlushMmpQueue();

    bool _hasGameStarted = false;
    bool _mmpQueueHooked = false;
    std::set<std::string> _notes;
};

}  // namespace Varnholt::GameUtils
