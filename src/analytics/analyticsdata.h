#pragma once
// The analytics wire records: the app record with the session inside, posted to the games API as JSON.
// Members are written in the order below; strings never set are written as null.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/json_fwd.h"

namespace Varnholt::GameUtils {

using OptString = std::optional<std::string>;

enum class e_Platforms { None = 0, Ios = 1, Android = 2 };

struct GameData {
    int level = 0;
    float score = 0;
    std::string status = "START";  // "START" while in progress, then "WIN" or "LOSE"
    int playtime = 0;              // milliseconds of game time, 0 while in progress
    nlohmann::ordered_json ToJson() const;
};

struct AdData {
    float revenue = 0;
    OptString country_code, network_name, ad_unit_id, network_placement, placement, creative_id;
    nlohmann::ordered_json ToJson() const;
};

// The secondary attribution service's install data; false and nulls until the service answers.
struct AttributionData {
    bool is_init = false;
    OptString advertising_id, ad_network, campaign_id, campaign_name, site_id, referrer,
        deferred_deeplink_url;
    bool clicked_tenjin_link = false;
    bool is_first_session = false;
    nlohmann::ordered_json ToJson() const;
};

struct SessionData {
    std::string key;
    bool is_first = false;
    bool is_consent_flow_shown = false;
    int consent_flow_status = 0;
    int nb_start = 0, nb_win = 0, nb_lose = 0;
    int playtime = 0;
    int time_load = 0, time_no_ads = 0, time_ads = 0;
    int fps = 0, fps_no_ads = 0, fps_ads = 0;
    OptString app_tracking_status, push_notif_status;
    AttributionData tenjin;
    OptString bundleID, mmp, mediation, installerName;
    // Counters in order of first occurrence in the session.
    std::vector<std::pair<std::string, int>> events;
    std::vector<GameData> games;
    std::vector<AdData> ads_interstitial, ads_rewarded, ads_banner;

    void AddEvent(const std::string& name, int amount);
    int Event(const std::string& name) const;
    nlohmann::ordered_json ToJson() const;
};

struct AppData {
    OptString device_key;
    int device_platform = int(e_Platforms::Android);
    OptString device_advertising_id, device_model, device_os_version;
    int device_memory_size = 0, device_processor_count = 0, device_processor_frequency = 0;
    OptString device_processor_type, game_key, game_version, game_ab_testing, sdk_version;
    std::optional<SessionData> session;
    nlohmann::ordered_json ToJson() const;
};

}  // namespace Varnholt::GameUtils
