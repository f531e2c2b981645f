#pragma once
// AnalyticsService: the platform's analytics service (named events with named string or number
// parameters, in the order given). Simulated on this platform: every event is one line of the service
// event log (service "analytics", see eventlog.h) and a record in memory that tests read.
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

    // Every event sent since the last clear, in order.
    static const std::vector<AnalyticsEvent>& events();
    static void ClearEvents();
};

}  // namespace platform
