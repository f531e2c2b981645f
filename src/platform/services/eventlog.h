#pragma once
// ServiceEventLog: what the simulated outside services would have sent. Every event one of them receives
// becomes one JSON line appended to events.jsonl in the data folder (the preferences' folder), so a user,
// QA or a test can read exactly what left the game:
//
//   {"time":"2024-05-01T09:30:12.250Z","service":"analytics","event":"ad_impression",
//    "params":{"ad_platform":"AppLovin","value":0.0021,"currency":"USD"}}
//
//   platform::ServiceEventLog::Append("analytics", "vh_level_finished");
//   platform::ServiceEventLog::Append("attribution-a", "20_game_launch", {{"sent_after_s", 3.5}});
//   for (const auto& e : platform::ServiceEventLog::Read()) ...   // tests: every line, in order
//
// Parameters keep the order they were given in. The line is on disk when Append returns (the file is
// opened, appended to and closed each time: events are rare). A folder that cannot be written costs one
// log line for the run and the event is dropped; the game goes on. `time` is the device clock
// (Device::Now, so a moved test clock shows). Main thread only.
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/data/json.h"

namespace platform {

using EventParams = nlohmann::ordered_json;

struct ServiceEvent {
    std::string time;
    std::string service;
    std::string event;
    EventParams params;  // an object; empty when the event has none
};

class ServiceEventLog {
  public:
    static constexpr const char* kFileName = "events.jsonl";

    static void Append(std::string_view service, std::string_view event,
                       const EventParams& params = EventParams::object());

    // The file in use: events.jsonl in PlayerPrefs::dataDir().
    static std::filesystem::path file();
    // Every event in the file, oldest first; lines that do not parse are skipped.
    static std::vector<ServiceEvent> Read();
    // Empties the file (tests and QA starting a clean record).
    static void Clear();
};

}  // namespace platform
