#pragma once
// AnalyticsManager: the app record and the play session, posted to the games API whenever the app goes to
// the background or quits. A session that cannot be delivered waits in an outbox in the data folder and is
// sent again, oldest first, at the next session end and the next launch.
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "analytics/analyticsdata.h"
#include "framework/basemanager.h"

namespace platform {
class Outbox;
struct HttpResponse;
}  // namespace platform

namespace Varnholt::GameUtils {

class AnalyticsManager : public BaseManager {
  public:
    static inline bool SHOW_DEBUG = false;
    static constexpr int TIME_LOAD_NB = 10;
    // Sessions kept for a later delivery; past this the oldest is dropped (one log line).
    static constexpr std::size_t OUTBOX_CAPACITY = 200;
    static inline const std::string SESSION_PATH = "analytics/session";
    // Session posts on their way at once.
    static constexpr std::size_t MAX_POSTS_IN_FLIGHT = 2;
    // A post answered "later" (no answer, 408, 429, 5xx) is tried again by itself: after the server's
    // Retry-After (at most RETRY_AFTER_MAX_S), else after a wait that doubles from RETRY_FIRST_S up to
    // RETRY_MAX_S. While a Retry-After runs, nothing is posted, not even at a session end.
    static constexpr int RETRY_FIRST_S = 2, RETRY_MAX_S = 300, RETRY_AFTER_MAX_S = 3600;

    AnalyticsManager();
    ~AnalyticsManager() override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Called only by the framework root, which pairs them.
    void OnGameStarted(int level = 1);
    void OnGameFinished(bool win, float score = 0);

    void InterstitialShow() { AddEvent("interstitial_show"); }
    void InterstitialClick() { AddEvent("interstitial_click"); }
    void RewardedShow() { AddEvent("rewarded_show"); }
    void RewardedClick() { AddEvent("rewarded_click"); }
    void BannerShow() { AddEvent("banner_show"); }
    void BannerClick() { AddEvent("banner_click"); }
    void AddEvent(const std::string& key, int amount = 1);
    void AddCustomEvent(int key, int amount = 1);

    // The current session, opened on demand.
    SessionData& GetSession();
    bool HasSession() const { return _appData.session.has_value(); }
    std::string GetAppJson();
    std::string GetSessionJson();
    int GetPlaytime(float t) const;
    static std::string CreateGUIDV4();

    const AppData& appData() const { return _appData; }
    // Sessions waiting for delivery (stored, not yet acknowledged).
    std::size_t outboxSize() const;

    void SessionStart();
    void SessionEnd();

  private:
    bool AnalyticsAllowed() const;
    void Post(const std::string& key, const std::string& body);
    void Resend();
    void OnPostAnswered(const std::string& key, std::int64_t id, const platform::HttpResponse& r);

    bool _onStart = false;
    AppData _appData;
    // The game in progress, as its index in the session's games; -1 for none.
    int _gameIndex = -1;
    float _gamePlaytime = 0;
    float _sessionPlaytime = 0;
    float _timeLoad = 0;
    int _timeNb = 0;
    float _fpsNoAdsTime = 0, _fpsAdsTime = 0;
    int _fpsNoAdsNb = 0, _fpsAdsNb = 0;

    std::unique_ptr<platform::Outbox> _outbox;
    std::set<std::string> _inFlight;  // session keys posted and not answered yet
    using Clock = std::chrono::steady_clock;
    Clock::time_point _retryAt{};        // the next try of what waits by itself; none at the epoch
    Clock::time_point _notBefore{};      // the server asked for no post before then
    int _laterAnswers = 0;               // "later" answers in a row: the wait's exponent
    Clock::time_point _outboxRetryAt{};  // the outbox's next try of a file it could not use
};

}  // namespace Varnholt::GameUtils
