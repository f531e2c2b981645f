#include "platform/services/analyticsservice.h"

#include "platform/core/log.h"

namespace platform {
namespace {
std::vector<AnalyticsEvent> g_events;
}

void AnalyticsService::LogEvent(const std::string& name,
                                std::map<std::string, std::variant<std::string, double>> params) {
    PLOG_DEBUG("analytics-service", "event " << name << " (" << params.size() << " parameters)");
    g_events.push_back({name, std::move(params)});
}

const std::vector<AnalyticsEvent>& AnalyticsService::events() {
    return g_events;
}
void AnalyticsService::ClearEvents() {
    g_events.clear();
}

}  // namespace platform
