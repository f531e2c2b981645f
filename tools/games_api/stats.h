#pragma once
// What the studio reads from the stored sessions: the dashboard's figures (GET /stats) and the short
// summary of `cockpit-games-api --report`. Sums are 64-bit: no count of many sessions wraps.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace cockpit {

class AStore;

// {"store", "sessions", "players", "days": [{"day", "sessions", "players"}],
//  "retention": {"d1": {"players", "returned", "rate"}, "d7": {...}, "cohorts": [{"day", "players", "d1",
//  "d7"}]}, "levels": [{"level", "reached", "won", "lost", "median_playtime_ms"}],
//  "ads": [{"day", "interstitial", "rewarded", "banner"}]}; days are UTC dates ("2027-01-02") of arrival,
// `now` (Unix seconds) says which cohorts are old enough to count. {"error"} when the store cannot be read.
nlohmann::json ComputeStats(AStore& store, int64_t now);

// {"sessions", "wins", "losses", "games": [{"level", "result"}], "ad_shows"}, or {"error"}.
nlohmann::json ComputeReport(AStore& store);

}  // namespace cockpit
