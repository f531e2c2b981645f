#include "analytics/analyticsmanager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "analytics/abtestingmanager.h"
#include "analytics/mmpmanager.h"
#include "analytics/requestmanager.h"
#include "framework/pushnotificationmanager.h"
#include "framework/vhdatamanager.h"
#include "framework/vhmanager.h"
#include "platform/core/time.h"
#include "platform/data/json.h"
#include "platform/data/outbox.h"
#include "platform/data/playerprefs.h"
#include "platform/net/http.h"
#include "platform/services/device.h"

namespace Varnholt::GameUtils {

using namespace platform;

namespace {
// Nearest integer, halves to even (the default rounding mode).
int RoundEven(double v) {
    return int(std::nearbyint(v));
}
// Gives whole frames per second, and 0 when there are no frames or no time, which also avoids a
// division by zero. For example, 5 frames in 2 seconds is 2.5 and rounds to 2, while 7 frames in 2
// seconds is 3.5 and rounds to 4.
int Rate(double frames, double seconds) {
    return frames == 0 || seconds == 0 ? 0 : RoundEven(frames / seconds);
}
}  // namespace

AnalyticsManager::AnalyticsManager() = default;
AnalyticsManager::~AnalyticsManager() = default;

void AnalyticsManager::Awake() {
    BaseManager::Awake();
    _outbox = std::make_unique<Outbox>("analytics-outbox", OUTBOX_CAPACITY);
    // Beside the preferences, in the data folder: even while the preferences cannot use their file (a full
    // disk), the outbox tries its own, and holds in memory what it cannot write.
    _outbox->Open(PlayerPrefs::dataDir());
}

// Fills the app record before the first session opens. Each manager may be absent, and its fields
// then fall back to an empty string.
void AnalyticsManager::Start() {
    auto* vh = vhManager();
    auto* request = vh ? vh->requestManager.get() : nullptr;
    const DeviceInfo& device = Device::Info();
    _appData.device_key = request ? request->GetDeviceKey() : std::string();
    _appData.device_advertising_id = vh && vh->dataManager ? vh->dataManager->GetAdvertisingId() : "";
    _appData.device_model = device.model;
    _appData.device_os_version = device.osVersion;
    _appData.device_memory_size = device.memoryMb;
    _appData.device_processor_count = device.processorCount;
    _appData.device_processor_frequency = device.processorMhz;
    _appData.device_processor_type = device.processorType;
    _appData.device_platform = int(e_Platforms::Android);
    _appData.game_key = vh && vh->vhConfig ? vh->vhConfig->gameVhId : std::string();
    _appData.game_version = VHManager::VERSION;
    _appData.game_ab_testing = vh && vh->abTestingManager ? vh->abTestingManager->GetPlayerSample() : "";
    _appData.sdk_version = VHConfig::VERSION;
    SessionStart();
    // Set only now, so that a pause or resume arriving before the app record is filled neither
    // opens nor ends a session.
    _onStart = true;
    // Sessions of earlier launches that never reached the server.
    Resend();
}

void AnalyticsManager::Update() {
    // Outages are handled here, in real time: the outbox's file, and the posts that wait for a retry.
    const auto now = Clock::now();
    if (_outbox && _outbox->waiting() && now >= _outboxRetryAt) {
        _outboxRetryAt = now + std::chrono::seconds(1);
        _outbox->Retry();
    }
    if (_retryAt != Clock::time_point{} && now >= _retryAt) {
        _retryAt = {};
        Resend();
    }
    float dt = Time::unscaledDeltaTime();
    if (_timeNb < TIME_LOAD_NB) {
        _timeLoad += dt;
        ++_timeNb;
        return;
    }
    auto* vh = vhManager();
    bool ad = vh && vh->IsAdOnScreen();
    if (ad) {
        _fpsAdsTime += dt;
        ++_fpsAdsNb;
    } else {
        _fpsNoAdsTime += dt;
        ++_fpsNoAdsNb;
    }
}

void AnalyticsManager::OnApplicationPause(bool paused) {
    if (!_onStart) return;
    if (paused)
        SessionEnd();
    else
        SessionStart();
}

void AnalyticsManager::OnApplicationQuit() {
    BaseManager::OnApplicationQuit();
    // Does nothing when a pause has already ended the session, so quitting from the background
    // does not post it twice.
    SessionEnd();
    // No frame follows: give the last post a moment to leave; what does not arrive stays in the outbox.
    auto* vh = vhManager();
    // Flush also runs the callbacks of answers that arrive in time, so OnPostAnswered can take a
    // delivered session out of the outbox before the app exits.
    if (vh && vh->requestManager) vh->requestManager->Flush(1500);
}

SessionData& AnalyticsManager::GetSession() {
    // The start time and key are set once, when the session opens. Later calls return the same
    // session until SessionEnd resets it.
    if (!_appData.session) {
        SessionData s;
        _sessionPlaytime = Time::time();
        s.key = CreateGUIDV4();
        const DeviceInfo& device = Device::Info();
        s.bundleID = device.appIdentifier;
        auto* vh = vhManager();
        if (vh && vh->vhConfig)
            s.mmp = vh->vhConfig->MmpPrimary ? "ADJUST" : vh->vhConfig->MmpSecondary ? "TENJIN" : "";
        else
            s.mmp = "";
        s.mediation = "APPLOVIN";
        s.installerName = device.installerName;
        _appData.session = std::move(s);
    }
    // Copied on every call and not just at opening, because the attribution answer can arrive
    // after the session has begun.
    auto* vh = vhManager();
    if (vh && vh->mmpManager && vh->mmpManager->secondaryMmpManager)
        _appData.session->tenjin = vh->mmpManager->secondaryMmpManager->attributionData;
    return *_appData.session;
}

void AnalyticsManager::SessionStart() {
    if (_appData.session) return;
    GetSession();
    if (SHOW_DEBUG) Log::Info("analytics", "DebugSession " + GetSessionJson());
}

void AnalyticsManager::SessionEnd() {
    if (!_appData.session) return;
    auto* vh = vhManager();
    SessionData& s = GetSession();
    _appData.device_advertising_id = vh && vh->dataManager ? vh->dataManager->GetAdvertisingId() : "";
    s.is_first = vh && vh->IsFirstTimeAppLaunched();
    s.is_consent_flow_shown = vh && vh->above.consentFlowShown && vh->above.consentFlowShown();
    s.consent_flow_status = vh && vh->above.consentFlowStatus ? vh->above.consentFlowStatus() : 0;
    s.playtime = GetPlaytime(_sessionPlaytime);
    s.time_load = RoundEven(_timeLoad);
    s.time_ads = RoundEven(_fpsAdsTime);
    s.time_no_ads = RoundEven(_fpsNoAdsTime);
    s.fps = Rate(double(_timeNb + _fpsNoAdsNb + _fpsAdsNb), double(_timeLoad) + _fpsNoAdsTime + _fpsAdsTime);
    s.fps_ads = Rate(_fpsAdsNb, _fpsAdsTime);
    s.fps_no_ads = Rate(_fpsNoAdsNb, _fpsNoAdsTime);
    s.app_tracking_status = "";
    s.push_notif_status = vh && vh->pushNotificationManager ? vh->pushNotificationManager->GetStatus() : "";
    if (!s.games.empty() && s.games.back().playtime == 0)
        s.games.back().playtime = GetPlaytime(_gamePlaytime);
    std::string key = s.key;
    std::string body = GetAppJson();
    if (AnalyticsAllowed()) {
        Post(key, body);
    } else if (_outbox->size() > 0) {
        // Consent withdrawn: what waited from before the refusal is never sent.
        _outbox->Clear();
    }
    if (SHOW_DEBUG) Log::Info("analytics", "DebugSession " + GetSessionJson());
    _appData.session.reset();
    _gameIndex = -1;
}

// With no data manager there is no stored answer to read, and that counts as allowed.
bool AnalyticsManager::AnalyticsAllowed() const {
    auto* vh = vhManager();
    return !vh || !vh->dataManager || vh->dataManager->GetGdprAnalytics();
}

void AnalyticsManager::Post(const std::string& key, const std::string& body) {
    // Kept first: a post that never completes (a crash, a kill, no network) is sent again later.
    _outbox->Push(key, RequestManager::GetUrlEmptyStatic(SESSION_PATH), body);
    Resend();
}

void AnalyticsManager::Resend() {
    if (!AnalyticsAllowed()) return;
    auto* vh = vhManager();
    auto* request = vh ? vh->requestManager.get() : nullptr;
    if (!request) return;
    if (Clock::now() < _notBefore) {
        // The server asked for time: its wait is honoured, and the posts follow it.
        _retryAt = std::max(_retryAt, _notBefore);
        return;
    }
    std::string url = request->GetUrlEmpty(SESSION_PATH);
    if (url.rfind("http", 0) != 0) {
        vh->NoteUnconfigured("[Analytics] no games-API address is set; sessions wait in the outbox");
        return;
    }
    // Oldest first, a couple at a time: a server that takes connections and never answers holds only
    // those, and an answer sends the next (see OnPostAnswered).
    for (const Outbox::Record& r : _outbox->Oldest(MAX_POSTS_IN_FLIGHT + _inFlight.size())) {
        if (_inFlight.size() >= MAX_POSTS_IN_FLIGHT) break;
        if (_inFlight.count(r.key)) continue;
        _inFlight.insert(r.key);
        Ref<AnalyticsManager> self = this;
        std::string key = r.key;
        std::int64_t id = r.id;
        request->SendPost(url, r.body, RequestManager::OnResponse([self, key, id](const HttpResponse& res) {
                              if (self) self->OnPostAnswered(key, id, res);
                          }));
    }
}

void AnalyticsManager::OnPostAnswered(const std::string& key, std::int64_t id, const HttpResponse& r) {
    _inFlight.erase(key);
    if (r.ok()) {
        _outbox->Remove(id);
        _laterAnswers = 0;
        // The server is up: what waits behind follows now, not at the next session end.
        Resend();
        return;
    }
    const bool later =
        r.status == 0 || r.status == 408 || r.status == 429 || r.status >= 500 || r.status < 400;
    if (!later) {
        // A final refusal: the server will never take this record, and keeping it would block the outbox.
        PLOG_WARN("analytics",
                  "[GameUtils] the games API refused a session (HTTP " << r.status << "); it is dropped");
        _outbox->Remove(id);
        Resend();
        return;
    }
    // No answer, a timeout, "too many requests" or a server error: the session stays, and is tried again
    // by itself after the server's wait, else after a doubling one.
    long wait = 0;
    const auto now = Clock::now();
    if (r.retryAfterSeconds >= 0) {
        wait = std::clamp<long>(r.retryAfterSeconds, 1, RETRY_AFTER_MAX_S);
        _notBefore = std::max(_notBefore, now + std::chrono::seconds(wait));
    } else {
        wait = std::min<long>(RETRY_MAX_S, long(RETRY_FIRST_S) << std::min(_laterAnswers, 8));
    }
    ++_laterAnswers;
    _retryAt = std::max(_retryAt, now + std::chrono::seconds(wait));
}

std::size_t AnalyticsManager::outboxSize() const {
    return _outbox ? _outbox->size() : 0;
}

void AnalyticsManager::OnGameStarted(int level) {
    SessionData& s = GetSession();
    // A game still open when the next one starts gets its playtime here but keeps the status
    // START.
    if (_gameIndex >= 0 && _gameIndex < int(s.games.size()))
        s.games[_gameIndex].playtime = GetPlaytime(_gamePlaytime);
    GameData g;
    g.level = level;
    g.status = "START";
    _gamePlaytime = Time::time();
    s.games.push_back(g);
    _gameIndex = int(s.games.size()) - 1;
    // nb_start counts games begun and not finished, since OnGameFinished takes one off again. Two
    // starts followed by one win raise nb_start by one and nb_win by one.
    ++s.nb_start;
    if (SHOW_DEBUG) Log::Info("analytics", "DebugSession " + GetSessionJson());
}

void AnalyticsManager::OnGameFinished(bool win, float score) {
    // A finish without a matching start in the current session changes nothing, so the counters
    // cannot drift apart.
    if (_gameIndex < 0 || !_appData.session || _gameIndex >= int(_appData.session->games.size())) return;
    SessionData& s = GetSession();
    GameData& g = s.games[_gameIndex];
    g.score = score;
    g.playtime = GetPlaytime(_gamePlaytime);
    --s.nb_start;
    if (win) {
        g.status = "WIN";
        ++s.nb_win;
    } else {
        g.status = "LOSE";
        ++s.nb_lose;
    }
    _gameIndex = -1;
    if (SHOW_DEBUG) Log::Info("analytics", "DebugSession " + GetSessionJson());
}

void AnalyticsManager::AddEvent(const std::string& key, int amount) {
    GetSession().AddEvent(key, amount);
}

void AnalyticsManager::AddCustomEvent(int key, int amount) {
    // Keys 0 to 15 are accepted and others are dropped silently. Key 3 is counted as
    // "custom_event_3".
    if (key < 0 || key > 15) return;
    AddEvent("custom_event_" + std::to_string(key), amount);
}

std::string AnalyticsManager::GetAppJson() {
    // Refreshes the attribution data of an open session, but does not open one just to serialise
    // the app record. GetSessionJson does open one.
    if (_appData.session) GetSession();
    // Invalid UTF-8 is replaced instead of making dump throw, so one bad string cannot lose the
    // whole session.
    return _appData.ToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string AnalyticsManager::GetSessionJson() {
    return GetSession().ToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Takes a start time in seconds and returns whole milliseconds, cut off and not rounded. A start
// at 12 s read at 14.5 s gives 2500.
int AnalyticsManager::GetPlaytime(float t) const {
    return int((Time::time() - t) * 1000.f);
}

std::string AnalyticsManager::CreateGUIDV4() {
    // Not the game's seeded random: two runs with the same seed must still open distinct sessions.
    static std::mt19937_64 gen{[] {
        std::random_device rd;
        return (uint64_t(rd()) << 32) ^ rd() ^
               uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    }()};
    uint64_t a = gen(), b = gen();
    a = (a & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
    b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // RFC 4122 variant
    // 32 hex digits, 4 hyphens and the closing null make 37. The masks above make the third group
    // begin with 4 and the fourth with 8, 9, a or b.
    char out[37];
    std::snprintf(out, sizeof out, "%08x-%04x-%04x-%04x-%012llx", unsigned(a >> 32),
                  unsigned((a >> 16) & 0xFFFF), unsigned(a & 0xFFFF), unsigned(b >> 48),
                  (unsigned long long)(b & 0xFFFFFFFFFFFFull));
    return out;
}

}  // namespace Varnholt::GameUtils
