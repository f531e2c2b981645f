/*
 * Turns the analytics records into JSON and keeps the session's event counters. AppData::ToJson is
 * the outermost call: it nests the session, which in turn nests its attribution data, games and ad
 * lists through their own ToJson. The ordered JSON type keeps keys in insertion order, so the
 * order of the entries in each function is the order in the output. Nothing here changes a record
 * except AddEvent.
 */
#include "analytics/analyticsdata.h"
#include "platform/data/json.h"

namespace Varnholt::GameUtils {

using nlohmann::ordered_json;

namespace {
// Keeps an unset string (null) distinct from one set to empty ("").
ordered_json Text(const OptString& s) {
    return s ? ordered_json(*s) : ordered_json(nullptr);
}
template <class T>
ordered_json List(const std::vector<T>& items) {
    // Starting from an explicit array makes an empty list come out as [], since a default JSON
    // value would be null.
    ordered_json out = ordered_json::array();
    for (const T& item : items) out.push_back(item.ToJson());
    return out;
}
}  // namespace

ordered_json GameData::ToJson() const {
    // The braces become a JSON object only because each entry is a pair that starts with a string;
    // one entry of another shape would turn the whole value into an array.
    return {{"level", level}, {"score", score}, {"status", status}, {"playtime", playtime}};
}

ordered_json AdData::ToJson() const {
    return {{"revenue", revenue},
            {"country_code", Text(country_code)},
            {"network_name", Text(network_name)},
            {"ad_unit_id", Text(ad_unit_id)},
            {"network_placement", Text(network_placement)},
            {"placement", Text(placement)},
            {"creative_id", Text(creative_id)}};
}

ordered_json AttributionData::ToJson() const {
    return {{"is_init", is_init},
            {"advertising_id", Text(advertising_id)},
            {"ad_network", Text(ad_network)},
            {"campaign_id", Text(campaign_id)},
            {"campaign_name", Text(campaign_name)},
            {"site_id", Text(site_id)},
            {"referrer", Text(referrer)},
            {"deferred_deeplink_url", Text(deferred_deeplink_url)},
            {"clicked_tenjin_link", clicked_tenjin_link},
            {"is_first_session", is_first_session}};
}

// Adds to an existing counter in place, so its position stays that of its first use: win +1, skip
// +1, win +2 gives win 3, then skip 1. A linear search is enough to keep that order, which a
// sorted map would lose.
void SessionData::AddEvent(const std::string& name, int amount) {
    for (auto& [n, v] : events)
        if (n == name) {
            v += amount;
            return;
        }
    events.emplace_back(name, amount);
}

// A name never counted reads as 0, the same as a counter whose amounts sum to 0.
int SessionData::Event(const std::string& name) const {
    for (auto& [n, v] : events)
        if (n == name) return v;
    return 0;
}

ordered_json SessionData::ToJson() const {
    // Built separately because its keys are known only at run time; starting as an object gives {}
    // when no event was counted.
    ordered_json ev = ordered_json::object();
    for (auto& [n, v] : events) ev[n] = v;
    return {{"key", key},
            {"is_first", is_first},
            {"is_consent_flow_shown", is_consent_flow_shown},
            {"consent_flow_status", consent_flow_status},
            {"nb_start", nb_start},
            {"nb_win", nb_win},
            {"nb_lose", nb_lose},
            {"playtime", playtime},
            {"time_load", time_load},
            {"time_no_ads", time_no_ads},
            {"time_ads", time_ads},
            {"fps", fps},
            {"fps_no_ads", fps_no_ads},
            {"fps_ads", fps_ads},
            {"app_tracking_status", Text(app_tracking_status)},
            {"push_notif_status", Text(push_notif_status)},
            {"tenjin", tenjin.ToJson()},
            {"bundleID", Text(bundleID)},
            {"mmp", Text(mmp)},
            {"mediation", Text(mediation)},
            {"installerName", Text(installerName)},
            {"events", ev},
            {"games", List(games)},
            {"ads_interstitial", List(ads_interstitial)},
            {"ads_rewarded", List(ads_rewarded)},
            {"ads_banner", List(ads_banner)}};
}

// Without an open session the key is still written, with null as its value, so the set of
// top-level keys is the same either way.
ordered_json AppData::ToJson() const {
    return {{"device_key", Text(device_key)},
            {"device_platform", device_platform},
            {"device_advertising_id", Text(device_advertising_id)},
            {"device_model", Text(device_model)},
            {"device_os_version", Text(device_os_version)},
            {"device_memory_size", device_memory_size},
            {"device_processor_count", device_processor_count},
            {"device_processor_frequency", device_processor_frequency},
            {"device_processor_type", Text(device_processor_type)},
            {"game_key", Text(game_key)},
            {"game_version", Text(game_version)},
            {"game_ab_testing", Text(game_ab_testing)},
            {"sdk_version", Text(sdk_version)},
            {"session", session ? session->ToJson() : ordered_json(nullptr)}};
}

}  // namespace Varnholt::GameUtils
