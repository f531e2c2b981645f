#pragma once
// RequestManager: the games-API addresses, HTTP requests and the identifiers sent with them. Requests run
// without blocking the frame; completed ones reach their callers one per frame.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/basemanager.h"
#include "platform/net/http.h"

namespace Varnholt::GameUtils {

class RequestManager : public BaseManager {
  public:
    // The response text, or none when the request failed.
    using OnComplete = std::function<void(std::optional<std::string>)>;
    // The whole answer (status included), for callers that must tell a refusal from an outage.
    using OnResponse = std::function<void(const platform::HttpResponse&)>;

    // Base addresses, ending in "/v" so the version follows; settings read from the configuration when the
    // manager is created (the command line's --games-api replaces the production one).
    static inline std::string URL_PROD;
    static inline std::string URL_DEV;
    static constexpr int VERSION = 6;
    static inline bool DEV_MODE = false;
    // Set by the command line; wins over the configuration.
    static inline std::string urlOverride;

    void Awake() override;
    void Start() override;
    void Update() override;

    static std::string GetUrlEmptyStatic(const std::string& path, bool prod = false);
    std::string GetUrlEmpty(const std::string& path) const { return GetUrlEmptyStatic(path, false); }
    // The address with the identifying query; every value is escaped.
    std::string GetUrl(const std::string& path, const std::string& gets = "") const;

    void SendGet(const std::string& uri, OnComplete action = nullptr);
    void SendPost(const std::string& uri, const std::string& data, OnComplete action = nullptr);
    void SendPost(const std::string& uri, const std::string& data, OnResponse action);

    std::string GetDeviceKey() const;
    std::string GetGameKey() const;
    std::string GetGameVersion() const;
    std::string GetGameAbTesting() const;
    int GetPlatform() const { return 2; }
    int GetDevicePlatform() const { return 2; }
    std::string GetAdvertisingId() const;
    std::string GetDeviceAdvertisingId() const { return GetAdvertisingId(); }
    // Written only when the configuration's activeLogs holds GURequests.
    void DebugLog(const std::string& message) const;

    std::size_t pendingRequests() const { return _requests.size(); }
    // Waits at most `milliseconds` for requests in flight and reports every completed one (the quit path:
    // no frame follows).
    void Flush(int milliseconds);

  private:
    struct Pending {
        std::string uri;
        OnComplete onComplete;
        OnResponse onResponse;
    };
    bool DeliverOne();
    platform::HttpRequest Build(const std::string& method, const std::string& uri) const;
    std::map<platform::Http::Id, Pending> _requests;
    std::vector<platform::Http::Id> _untracked;
};

}  // namespace Varnholt::GameUtils
