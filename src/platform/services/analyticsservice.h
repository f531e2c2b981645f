#pragma once
// AnalyticsService: the platform's analytics service (named events with named string or number
// parameters, in the order given). Simulated on this platform: every event is one line of the service
// event log (service "analytics", see eventlog.h) and a record in memory that tests read.
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

using AnalyticsParam = std::pair<std::string, std::variant<std::string, double>>;

struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParam> params;
};

class AnalyticsService {
  public:
    static constexpr const char* kServiceName = "analytics";

    static void LogEvent(const std::string& name, std::vector<AnalyticsParam> params = {});

    // Checks the service's dependencies; `done` runs at a later poll of the service answers, whatever the
    // result (there is nothing to fix on this platform).
    static void CheckDependencies(std::function<void()> done);
    static void SetCollectionEnabled(bool enabled);
    static bool collectionEnabled();

    // Every event sent since the last clear, in order.
    static const std::vector<AnalyticsEvent>& events();
    static void ClearEvents();
};

}  // namespace platform
