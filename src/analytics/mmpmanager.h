#pragma once
// MmpManager: the attribution services' owner. It enables the adapters the configuration switches on,
// initialises them when the ads manager asks, announces that moment, and forwards named events and consent
// changes. The secondary adapter also collects the install's attribution data for the analytics session.
#include <memory>
#include <string>
#include <vector>

#include "analytics/analyticsdata.h"
#include "framework/basemanager.h"
#include "platform/core/event.h"
#include "platform/services/attribution.h"

namespace Varnholt::GameUtils {

// The adapter base: every operation does nothing here.
class MmpBaseManager : public BaseManager {
  public:
    virtual void Init() {}
    virtual void SendEvent(const std::string& /*eventName*/) {}
    virtual void SetConsent(bool /*consent*/) {}
};

class PrimaryMmpManager : public MmpBaseManager {
  public:
    void Init() override;
};

class SecondaryMmpManager : public MmpBaseManager {
  public:
    // The service's API key: a setting of the configuration (secondaryMmpApiKey), never logged.
    static inline std::string API_KEY;

    AttributionData attributionData;

    void Init() override;
    void SendEvent(const std::string& eventName) override;
    void SetConsent(bool consent) override;
    void OnApplicationPause(bool paused) override;
    // The deferred deep-link answer.
    void OnDeeplink(const platform::SecondaryAttributionSdk::DeeplinkData& data);
    bool hasSdk() const { return _sdk != nullptr; }

  private:
    std::shared_ptr<platform::SecondaryAttributionSdk> _sdk;
};

class MmpManager : public BaseManager {
  public:
    // Raised once the adapters are initialised; the launch and retention events wait on it.
    platform::Event<> OnMmpsInit;

    platform::Ref<PrimaryMmpManager> primaryMmpManager;
    platform::Ref<SecondaryMmpManager> secondaryMmpManager;

    void Awake() override;
    void Update() override;

    void Init();
    void SendEvent(const std::string& eventName);
    void SetConsent(bool consent);
    bool initialized() const { return _initialized; }
    const std::vector<platform::Ref<MmpBaseManager>>& mmps() const { return _mmps; }

  private:
    std::vector<platform::Ref<MmpBaseManager>> _mmps;
    bool _initialized = false;
};

}  // namespace Varnholt::GameUtils
