#include "framework/vhmanager.h"

#include <cstdio>

#include "core/vhbehaviour.h"
#include "framework/i18nmanager.h"
#include "framework/nointernetmanager.h"
#include "framework/pushnotificationmanager.h"
#include "framework/ratemanager.h"
#include "framework/settingmanager.h"
#include "framework/soundmanager.h"
#include "framework/vhdatamanager.h"
#include "framework/vibrationmanager.h"
#include "platform/core/mathutil.h"
#include "platform/core/scene.h"
#include "platform/data/json.h"
#include "platform/data/playerprefs.h"
#include "platform/services/device.h"

#ifndef COCKPIT_VERSION
#error "COCKPIT_VERSION is the project's version, defined for this file by CMakeLists.txt"
#endif

namespace Varnholt::GameUtils {

const std::string VHManager::VERSION = COCKPIT_VERSION;

std::string VHManager::VersionLabel() {
    return "v" + VERSION + "  sdk" + VHConfig::VERSION;
}

void VHManager::NoteUnconfigured(const std::string& msg) {
    if (!_notes.insert(msg).second) return;
    if (developmentBuild)
        platform::Log::Info("config", "[GameUtils][CONFIG]" + msg);
    else
        VHConfig::LogWarning(msg);
}

using namespace platform;
namespace chr = std::chrono;

namespace {
// The game registry's entry for the root (the game's own entries are filled by the game flow).
const bool kRegistryFill =
    (VHBehaviour::AddRegistryFill([] { VHBehaviour::VHMANAGER = VHManager::instance; }), true);

std::vector<void (*)(VHManager&)>& Lookups() {
    static std::vector<void (*)(VHManager&)> lookups;
    return lookups;
}
}  // namespace

void VHManager::AddManagerLookup(void (*lookup)(VHManager& root)) {
    Lookups().push_back(lookup);
}

void VHManager::Awake() {
    // A second root (brought by a later scene, or a duplicate in the first) removes itself untouched.
    if (instance) {
        DestroyImmediate(gameObject());
        return;
    }
    instance = this;
    VHBehaviour::VHMANAGER = this;
    BaseManager::Awake();
    DontDestroyOnLoad(gameObject());

    // A configuration file named on the command line wins over the asset the scene names.
    if (!vhConfig || !VHConfig::overrideFile().empty()) vhConfig = VHConfig::Create();

    GameObject* go = gameObject();
    dataManager = go->GetComponentInChildren<VHDataManager>();
    i18nManager = go->GetComponentInChildren<I18nManager>();
    noInternetManager = go->GetComponentInChildren<NoInternetManager>();
    pushNotificationManager = go->GetComponentInChildren<PushNotificationManager>();
    rateManager = go->GetComponentInChildren<RateManager>();
    // The settings panel's object is normally hidden.
    settingManager = go->GetComponentInChildren<SettingManager>(true);
    soundManager = go->GetComponentInChildren<SoundManager>();
    vibrationManager = go->GetComponentInChildren<VibrationManager>();
    // The managers of analytics and ads, found by their own folders.
    for (auto* lookup : Lookups()) lookup(*this);

    PlayerPrefs::SetInt(PLAYER_LAUNCH_COUNT, AddClamped(PlayerPrefs::GetInt(PLAYER_LAUNCH_COUNT, 0), 1));

    CheckMmpLaunchCountEvent();
    CheckMmpRetentionEvent();

    if (!developmentBuild) {
        vhConfig->activeLogs = VHLogCategories::None;
        vhConfig->ABDebugLog = false;
    }
    Log::Info("framework", "[GameUtils] VHManager : Initialize !");
}

void VHManager::OnGameStarted(int level) {
    if (_hasGameStarted) return;
    _hasGameStarted = true;
    onGameStarted.Invoke(level);
    PlayerPrefs::SetInt(PLAYER_GAME_COUNT, AddClamped(PlayerPrefs::GetInt(PLAYER_GAME_COUNT, 0), 1));
}

void VHManager::OnGameFinished(bool levelComplete, float score) {
    if (!_hasGameStarted) return;
    _hasGameStarted = false;
    onGameFinished.Invoke(levelComplete, score);
    if (dataManager) dataManager->IncrementLevelPlayed(levelComplete);
}

int VHManager::GetPlayerLaunchCount() const {
    return PlayerPrefs::GetInt(PLAYER_LAUNCH_COUNT, 0);
}

void VHManager::CheckMmpLaunchCountEvent() {
    // Equality makes this fire on the twentieth launch alone; the count has moved on by the next
    // one.
    if (GetPlayerLaunchCount() != 20) return;
    QueueMmpEvent("20_game_launch");
}

void VHManager::CheckMmpRetentionEvent() {
    const int day = 1;
    if (IsTodayEventSent(day)) return;
    // This call also records the first day on a first launch, through GetPlayerFirstDay. Dropping
    // it would leave later launches without a date to compare with.
    if (!IsPlayerRetentionDay(day)) return;
    QueueMmpEvent("retention_d" + std::to_string(day));
    // Marked at once; the event itself waits in the persisted queue until the attribution services start.
    PlayerPrefs::SetInt(PLAYER_RETENTION_D + std::to_string(day), 1);
}

std::vector<std::string> VHManager::QueuedMmpEvents() const {
    return FromJsonText<std::vector<std::string>>(PlayerPrefs::GetString(PLAYER_MMP_QUEUE, "[]"), {},
                                                  PLAYER_MMP_QUEUE);
}

void VHManager::QueueMmpEvent(const std::string& eventName) {
    if (above.sendMmpEvent && above.sendMmpEvent(eventName)) return;
    // Kept across launches: an earlier launch's events leave with this one's when the services start.
    std::vector<std::string> queue = QueuedMmpEvents();
    queue.push_back(eventName);
    PlayerPrefs::SetString(PLAYER_MMP_QUEUE, ToJsonText(queue));
}

void VHManager::FlushMmpQueue() {
    std::vector<std::string> queue = QueuedMmpEvents();
    if (queue.empty() || !above.sendMmpEvent) return;
    // Emptied first: a queue is sent once, even if a send raises another event.
    PlayerPrefs::DeleteKey(PLAYER_MMP_QUEUE);
    for (const std::string& name : queue) above.sendMmpEvent(name);
}

bool VHManager::IsTodayEventSent(int day) const {
    return PlayerPrefs::GetInt(PLAYER_RETENTION_D + std::to_string(day), 0) == 1;
}

bool VHManager::IsPlayerRetentionDay(int day) {
    chr::sys_days first;
    if (!ParseShortDate(GetPlayerFirstDay(), first)) {
        // A first day written under another date format: no retention day, and start-up goes on.
        PLOG_WARN("framework", "[GameUtils] the stored first day cannot be read; no retention event");
        return false;
    }
    // Compares calendar dates, not elapsed hours: a first day of 01/31/2024 matches on 02/01/2024
    // only, and a player who returns on 02/02/2024 gets no event.
    return ShortDate(first + chr::days(day)) == ShortDate(Device::Now());
}

std::string VHManager::GetPlayerFirstDay() {
    // "NoDate" stands for a first day not yet stored; today's date then replaces it and is kept
    // from then on.
    std::string first = PlayerPrefs::GetString(PLAYER_FIRST_DAY, "NoDate");
    if (first != "NoDate") return first;
    first = ShortDate(Device::Now());
    PlayerPrefs::SetString(PLAYER_FIRST_DAY, first);
    return first;
}

// Formats month/day/year with zero padding, so 7 March 2024 gives "03/07/2024". Stored first days
// use this format, so a change here must stay readable by ParseShortDate. The day is cut at
// midnight of the given clock, with no time zone conversion.
std::string VHManager::ShortDate(chr::system_clock::time_point t) {
    chr::year_month_day ymd{chr::floor<chr::days>(t)};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04d", unsigned(ymd.month()), unsigned(ymd.day()),
                  int(ymd.year()));
    return buf;
}

bool VHManager::ParseShortDate(const std::string& text, chr::sys_days& out) {
    unsigned m = 0, d = 0;
    int y = 0;
    char tail = 0;
    // The extra %c catches trailing text: "03/07/2024x" converts four items, not three, and is
    // refused.
    if (std::sscanf(text.c_str(), "%u/%u/%d%c", &m, &d, &y, &tail) != 3) return false;
    chr::year_month_day ymd{chr::year(y), chr::month(m), chr::day(d)};
    // Refuses dates the calendar lacks, such as 02/30/2024; out is written only on success.
    if (!ymd.ok()) return false;
    out = chr::sys_days(ymd);
    return true;
}

}  // namespace Varnholt::GameUtils
