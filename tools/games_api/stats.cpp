/*
 * Turns the stored sessions into two JSON reports. ComputeStats asks the database for grouped
 * counts over the summary columns and the games table, then shapes the rows into days, retention,
 * levels and ads. ComputeReport instead parses each stored record and adds up what it finds. Both
 * give back only an error object when a read fails, never partial figures.
 */
#include "stats.h"

#include <time.h>

#include <functional>
#include <map>
#include <vector>

#include "store.h"

namespace cockpit {

using nlohmann::json;

namespace {

// Formats a day number since 1970 as a UTC date, whatever the machine's time zone: day 0 is
// 1970-01-01 and day 20820 is 2027-01-02.
std::string DayText(int64_t day) {
    time_t t = time_t(day * kSecondsPerDay);
    tm utc{};
    gmtime_r(&t, &utc);
    char text[16];
    strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

// Records stored by an older receiver are read defensively in the report.
const json& Member(const json& obj, const char* name) {
    // A missing member yields this shared null, which outlives the call, so the returned reference
    // stays valid and lookups can be chained through absent objects.
    static const json none;
    if (!obj.is_object()) return none;
    auto it = obj.find(name);
    return it == obj.end() ? none : *it;
}

// Negative, fractional and non-numeric values count as 0, so a bad record cannot lower a total.
int64_t Count(const json& v) {
    return v.is_number_integer() && v.get<int64_t>() > 0 ? v.get<int64_t>() : 0;
}

// SQL NULL reads as 0; any other text must start with an integer, since std::stoll throws
// otherwise.
int64_t Int(const std::optional<std::string>& column) {
    return column ? std::stoll(*column) : 0;
}

// With no players the rate is null, which keeps "nothing to measure yet" apart from a real 0. For
// example, 40 players with 10 returned give 0.25.
json Rate(int64_t players, int64_t returned) {
    return {{"players", players},
            {"returned", returned},
            {"rate", players > 0 ? json(double(returned) / double(players)) : json(nullptr)}};
}

}  // namespace

json ComputeStats(AStore& store, int64_t now) {
    std::string error;
    bool ok = true;
    // After the first failure later calls do nothing, so error keeps the first message and the
    // code below can run on without checks until ok is tested at the end.
    auto query = [&](const std::string& sql, const std::function<void(const AStore::Row&)>& each) {
        ok = ok && store.Query(sql, each, error);
    };
    json out = {{"store", store.Identity()}};
    // count(DISTINCT) skips NULL, so sessions without a device key add to sessions but not to
    // players.
    query("SELECT count(*), count(DISTINCT device_key) FROM sessions", [&](const AStore::Row& r) {
        out["sessions"] = Int(r[0]);
        out["players"] = Int(r[1]);
    });
    json days = json::array(), ads = json::array();
    query(
        "SELECT day, count(*), count(DISTINCT device_key), sum(ads_interstitial), sum(ads_rewarded),"
        " sum(ads_banner) FROM sessions GROUP BY day ORDER BY day",
        [&](const AStore::Row& r) {
            std::string day = DayText(Int(r[0]));
            days.push_back({{"day", day}, {"sessions", Int(r[1])}, {"players", Int(r[2])}});
            ads.push_back(
                {{"day", day}, {"interstitial", Int(r[3])}, {"rewarded", Int(r[4])}, {"banner", Int(r[5])}});
        });
    out["days"] = days;

    // A cohort is the players first seen on a day; it counts for day N once day N has begun.
    int64_t today = DayOf(now), d1Players = 0, d1Back = 0, d7Players = 0, d7Back = 0;
    json cohorts = json::array();
    // EXISTS counts a returning player once, however many sessions that day holds, and only for
    // exactly that day: a return on day 6 or 8 does not count for day 7.
    auto back = [](int days) {
        return " sum(CASE WHEN EXISTS (SELECT 1 FROM sessions s WHERE s.device_key = f.device_key AND s.day "
               "= f.first + " +
               std::to_string(days) + ") THEN 1 ELSE 0 END)";
    };
    query("SELECT f.first, count(*)," + back(1) + "," + back(7) +
              " FROM (SELECT device_key, min(day) AS first FROM sessions WHERE device_key IS NOT NULL"
              " GROUP BY device_key) f GROUP BY f.first ORDER BY f.first",
          [&](const AStore::Row& r) {
              int64_t first = Int(r[0]), players = Int(r[1]);
              // With today at 100, the cohort of day 93 enters the day 7 rate and that of day 94
              // does not.
              bool d1 = first + 1 <= today, d7 = first + 7 <= today;
              // Players are added under the same condition as returns, so cohorts too young to
              // have returned do not pull the rate down.
              if (d1) d1Players += players, d1Back += Int(r[2]);
              if (d7) d7Players += players, d7Back += Int(r[3]);
              cohorts.push_back({{"day", DayText(first)},
                                 {"players", players},
                                 {"d1", d1 ? json(Int(r[2])) : json(nullptr)},
                                 {"d7", d7 ? json(Int(r[3])) : json(nullptr)}});
          });
    out["retention"] = {
        {"d1", Rate(d1Players, d1Back)}, {"d7", Rate(d7Players, d7Back)}, {"cohorts", cohorts}};

    // The funnel counts players; a level's median is of its finished games, read at the middle of the
    // level's sorted play times (the index holds them in order).
    json levels = json::array();
    // Finished games per level, needed below to find the middle one. Games with another status
    // make a level reached but do not enter its median.
    std::map<int64_t, int64_t> finished;
    query("SELECT level, count(*) FROM games WHERE status IN ('WIN', 'LOSE') GROUP BY level",
          [&](const AStore::Row& r) { finished[Int(r[0])] = Int(r[1]); });
    query(
        "SELECT level, count(DISTINCT device_key), count(DISTINCT CASE WHEN status = 'WIN' THEN device_key "
        "END),"
        " count(DISTINCT CASE WHEN status = 'LOSE' THEN device_key END) FROM games GROUP BY level ORDER BY "
        "level",
        [&](const AStore::Row& r) {
            levels.push_back({{"level", Int(r[0])},
                              {"reached", Int(r[1])},
                              {"won", Int(r[2])},
                              {"lost", Int(r[3])},
                              {"median_playtime_ms", nullptr}});
        });
    for (json& l : levels) {
        int64_t n = finished[l["level"].get<int64_t>()];
        if (n == 0) continue;
        std::vector<int64_t> middle;
        // An odd count reads one row and an even count two: 5 games give LIMIT 1 OFFSET 2, 4 games
        // give LIMIT 2 OFFSET 1.
        query("SELECT playtime FROM games WHERE level = " + std::to_string(l["level"].get<int64_t>()) +
                  " AND status IN ('WIN', 'LOSE') ORDER BY playtime LIMIT " + std::to_string(2 - n % 2) +
                  " OFFSET " + std::to_string((n - 1) / 2),
              [&](const AStore::Row& r) { middle.push_back(Int(r[0])); });
        if (!middle.empty())
            l["median_playtime_ms"] = middle.size() == 2 ? (middle[0] + middle[1]) / 2 : middle[0];
    }
    out["levels"] = levels;
    out["ads"] = ads;
    if (!ok) return {{"error", error}};
    return out;
}

json ComputeReport(AStore& store) {
    json out = {{"sessions", 0}, {"wins", 0}, {"losses", 0}, {"games", json::array()}, {"ad_shows", 0}};
    int64_t sessions = 0, wins = 0, losses = 0, adShows = 0;
    std::string error;
    bool ok = store.Scan(
        [&](const StoredSession& s) {
            // Parsing without exceptions lets an unreadable record be skipped, and it is then left
            // out of the session count too.
            json r = json::parse(s.record, nullptr, false);
            if (r.is_discarded()) return;
            const json& session = Member(r, "session");
            ++sessions;
            wins += Count(Member(session, "nb_win"));
            losses += Count(Member(session, "nb_lose"));
            const json& games = Member(session, "games");
            if (games.is_array())
                for (const json& g : games)
                    out["games"].push_back({{"level", Member(g, "level")}, {"result", Member(g, "status")}});
            const json& events = Member(session, "events");
            // These are the shows the game logged as events, whereas ComputeStats counts the
            // entries of the ad lists, so the two figures can differ.
            for (const char* e : {"interstitial_show", "rewarded_show"}) adShows += Count(Member(events, e));
        },
        error);
    if (!ok) return {{"error", error}};
    out["sessions"] = sessions;
    out["wins"] = wins;
    out["losses"] = losses;
    out["ad_shows"] = adShows;
    return out;
}

}  // namespace cockpit
