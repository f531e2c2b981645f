#pragma once
// AnalyticsService: the platform's analytics service (named events with string and number parameters).
// On desktop an event is a debug line (category "analytics-service") and a record that tests read.
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace platform {

struct AnalyticsEvent {
    std::string name;
    std::map<std::string, std::variant<std::string, double>> params;
};

class AnalyticsService {
  public:
    static void LogEvent(const std::string& name,
                         std::map<std::string, std::variant<std::string, double>> params = {});

    // Every event sent since the last clear, in order.
    static const std::vector<AnalyticsEvent>& events();
    static void ClearEvents();
};

}  // namespace platform
