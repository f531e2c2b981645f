/*
 * Writes each analytics event to the service event log and keeps a copy in a process-wide list,
 * which events() exposes and ClearEvents empties.
 */
#include "platform/services/analyticsservice.h"

#include "platform/services/answers.h"
#include "platform/services/eventlog.h"

namespace platform {
namespace {
std::vector<AnalyticsEvent> g_events;
bool g_collection = false;
}  // namespace

void AnalyticsService::CheckDependencies(std::function<void()> done) {
    ServiceAnswers::Queue(std::move(done));
}

void AnalyticsService::SetCollectionEnabled(bool enabled) {
    // An unchanged value writes no line: the flag starts false, so a first call with false logs
    // nothing.
    if (g_collection == enabled) return;
    g_collection = enabled;
    ServiceEventLog::Append(kServiceName, "collection", {{"enabled", enabled}});
}

bool AnalyticsService::collectionEnabled() {
    return g_collection;
}

void AnalyticsService::LogEvent(const std::string& name, std::vector<AnalyticsParam> params) {
    EventParams json = EventParams::object();
    // A repeated key keeps its last value in the JSON, while the list keeps both entries.
    for (const auto& [key, value] : params)
        std::visit([&, &key = key](const auto& v) { json[key] = v; }, value);
    ServiceEventLog::Append(kServiceName, name, json);
    g_events.push_back({name, std::move(params)});
}

const std::vector<AnalyticsEvent>& AnalyticsService::events() {
    return g_events;
}
void AnalyticsService::ClearEvents() {
    g_events.clear();
}

}  // namespace platform
