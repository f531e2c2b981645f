#include "stats.h"

#include <time.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "store.h"

namespace cockpit {

using nlohmann::json;

namespace {

constexpr int64_t kDay = 86400;

int64_t DayOf(int64_t unixSeconds) {
    return unixSeconds >= 0 ? unixSeconds / kDay : (unixSeconds - kDay + 1) / kDay;
}

std::string DayText(int64_t day) {
    time_t t = time_t(day * kDay);
    tm utc{};
    gmtime_r(&t, &utc);
    char text[16];
    strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

// A stored record is valid (the receiver checked it), but read defensively: an older receiver's rows too.
const json& Member(const json& obj, const char* name) {
    static const json none;
    if (!obj.is_object()) return none;
    auto it = obj.find(name);
    return it == obj.end() ? none : *it;
}

int64_t Count(const json& v) {
    return v.is_number_integer() && v.get<int64_t>() > 0 ? v.get<int64_t>() : 0;
}

json Rate(int64_t players, int64_t returned) {
    return {{"players", players},
            {"returned", returned},
            {"rate", players > 0 ? json(double(returned) / double(players)) : json(nullptr)}};
}

}  // namespace

json ComputeStats(AStore& store, int64_t now) {
    struct Day {
        int64_t sessions = 0;
        std::set<std::string> players;
        int64_t ads[3] = {0, 0, 0};
    };
    struct Level {
        std::set<std::string> reached, won, lost;
        std::vector<int64_t> playtimes;  // finished games
    };
    std::map<int64_t, Day> days;
    std::map<int64_t, Level> levels;
    std::map<std::string, std::set<int64_t>> seen;  // player -> days with a session
    static const char* kFormats[3] = {"interstitial", "rewarded", "banner"};
    int64_t sessions = 0;
    std::string error;
    bool ok = store.Scan(
        [&](const StoredSession& s) {
            json r = json::parse(s.record, nullptr, false);
            if (r.is_discarded()) return;
            ++sessions;
            int64_t d = DayOf(s.received);
            Day& day = days[d];
            ++day.sessions;
            const json& device = Member(r, "device_key");
            std::string player = device.is_string() ? device.get<std::string>() : std::string();
            if (!player.empty()) {
                day.players.insert(player);
                seen[player].insert(d);
            }
            const json& session = Member(r, "session");
            for (int f = 0; f < 3; ++f) {
                const json& list = Member(session, (std::string("ads_") + kFormats[f]).c_str());
                if (list.is_array()) day.ads[f] += int64_t(list.size());
            }
            const json& games = Member(session, "games");
            if (!games.is_array()) return;
            for (const json& g : games) {
                const json& level = Member(g, "level");
                const json& status = Member(g, "status");
                if (!level.is_number_integer() || !status.is_string()) continue;
                Level& l = levels[level.get<int64_t>()];
                const std::string& result = status.get_ref<const std::string&>();
                if (!player.empty()) {
                    l.reached.insert(player);
                    if (result == "WIN") l.won.insert(player);
                    if (result == "LOSE") l.lost.insert(player);
                }
                if (result == "WIN" || result == "LOSE") l.playtimes.push_back(Count(Member(g, "playtime")));
            }
        },
        error);
    if (!ok) return {{"error", error}};

    json out = {{"store", store.Identity()}, {"sessions", sessions}, {"players", int64_t(seen.size())}};
    json daysOut = json::array(), adsOut = json::array();
    for (auto& [d, day] : days) {
        daysOut.push_back(
            {{"day", DayText(d)}, {"sessions", day.sessions}, {"players", int64_t(day.players.size())}});
        adsOut.push_back({{"day", DayText(d)},
                          {kFormats[0], day.ads[0]},
                          {kFormats[1], day.ads[1]},
                          {kFormats[2], day.ads[2]}});
    }
    out["days"] = daysOut;

    // A cohort is the players first seen on a day; it counts for day N once day N has begun.
    int64_t today = DayOf(now);
    std::map<int64_t, std::array<int64_t, 3>> cohorts;  // first day -> players, back on day 1, on day 7
    for (auto& [player, on] : seen) {
        int64_t first = *on.begin();
        auto& c = cohorts[first];
        ++c[0];
        c[1] += on.count(first + 1);
        c[2] += on.count(first + 7);
    }
    int64_t d1Players = 0, d1Back = 0, d7Players = 0, d7Back = 0;
    json cohortsOut = json::array();
    for (auto& [first, c] : cohorts) {
        bool d1 = first + 1 <= today, d7 = first + 7 <= today;
        if (d1) d1Players += c[0], d1Back += c[1];
        if (d7) d7Players += c[0], d7Back += c[2];
        cohortsOut.push_back({{"day", DayText(first)},
                              {"players", c[0]},
                              {"d1", d1 ? json(c[1]) : json(nullptr)},
                              {"d7", d7 ? json(c[2]) : json(nullptr)}});
    }
    out["retention"] = {
        {"d1", Rate(d1Players, d1Back)}, {"d7", Rate(d7Players, d7Back)}, {"cohorts", cohortsOut}};

    json levelsOut = json::array();
    for (auto& [n, l] : levels) {
        json median = nullptr;
        if (!l.playtimes.empty()) {
            auto& v = l.playtimes;
            std::sort(v.begin(), v.end());
            size_t m = v.size() / 2;
            median = v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
        }
        levelsOut.push_back({{"level", n},
                             {"reached", int64_t(l.reached.size())},
                             {"won", int64_t(l.won.size())},
                             {"lost", int64_t(l.lost.size())},
                             {"median_playtime_ms", median}});
    }
    out["levels"] = levelsOut;
    out["ads"] = adsOut;
    return out;
}

json ComputeReport(AStore& store) {
    json out = {{"sessions", 0}, {"wins", 0}, {"losses", 0}, {"games", json::array()}, {"ad_shows", 0}};
    int64_t sessions = 0, wins = 0, losses = 0, adShows = 0;
    std::string error;
    bool ok = store.Scan(
        [&](const StoredSession& s) {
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
