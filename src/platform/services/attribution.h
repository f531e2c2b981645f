#pragma once
// The outside services the framework reports installs and key moments to, simulated on this platform:
// two attribution services and a social-network SDK. Each call that would reach a service becomes one line
// of the service event log (eventlog.h); answers the real services give asynchronously (the deferred
// deep-link data, the SDK's start) arrive on the main thread through ServiceAnswers (answers.h).
// Secrets (app tokens, API keys) are taken but never written anywhere.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform {

// The primary attribution service: started once with an app token; it takes no named events here.
class PrimaryAttributionService {
  public:
    static constexpr const char* kServiceName = "attribution-primary";
    static void Start(const std::string& appToken, bool production, bool suppressLogging);
    static bool started();
    static void Reset();  // tests: a new launch
};

// The secondary attribution service's SDK instance, obtained for an API key.
class SecondaryAttributionSdk {
  public:
    static constexpr const char* kServiceName = "attribution-secondary";
    using DeeplinkData = std::map<std::string, std::string>;

    // One instance per API key for the process, as the real SDK keeps it.
    static std::shared_ptr<SecondaryAttributionSdk> GetInstance(const std::string& apiKey);
    static void Reset();  // tests: a new launch

    void SetCustomerUserId(const std::string& id);
    void Connect();
    // The install's attribution data, delivered at a later Poll.
    void GetDeeplink(std::function<void(const DeeplinkData&)> callback);
    void SubscribeImpressionRevenue();
    void SendEvent(const std::string& name);
    void OptIn();
    void OptOut();
    bool optedOut() const { return _optedOut; }
    int connects() const { return _connects; }

    // What the service answers for this install (desktop: an organic install; tests set their own).
    static void SetDeeplinkAnswer(DeeplinkData data);

  private:
    bool _optedOut = false;
    int _connects = 0;
};

// The social-network SDK.
class SocialSdk {
  public:
    static constexpr const char* kServiceName = "social";
    static bool IsInitialized();
    // Completion arrives at a later Poll; the hide-game callback when the SDK covers or uncovers the game.
    static void Init(const std::string& appId, std::function<void()> onComplete,
                     std::function<void(bool isGameShown)> onHideGame);
    static void ActivateApp();
    // Simulates the SDK's own screen covering (false) or uncovering (true) the game.
    static void SimulateGameShown(bool shown);
    static void Reset();
};

}  // namespace platform
