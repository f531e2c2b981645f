/*
 * Fills the game's analytics records for one made-up play session and returns them as JSON text.
 * Device and app fields are fixed apart from the caller's device key, while the levels, results
 * and play times are drawn from the caller's generator. The session key takes nothing from that
 * generator, so a repeated seed does not repeat it.
 */
#include "sample_session.h"

#include "analytics/analyticsdata.h"
#include "analytics/analyticsmanager.h"
#include "platform/data/json.h"

namespace cockpit {

using namespace Varnholt::GameUtils;

std::string SampleSession(std::mt19937& rng, const std::string& deviceKey) {
    AppData app;
    app.device_key = deviceKey;
    app.device_advertising_id = "00000000-0000-4000-8000-000000000001";
    app.device_model = "Load Phone 7";
    app.device_os_version = "Android OS 14 / API-34";
    app.device_memory_size = 6144;
    app.device_processor_count = 8;
    app.device_processor_frequency = 2400;
    app.device_processor_type = "ARM64 FP ASIMD AES";
    app.game_key = "cockpit-rush";
    app.game_version = "1.0.0";
    app.game_ab_testing = "control";
    app.sdk_version = "1.36.1";
    SessionData s;
    s.key = AnalyticsManager::CreateGUIDV4();
    s.consent_flow_status = 2;
    s.time_load = 2;
    s.fps = s.fps_no_ads = 60;
    s.app_tracking_status = "";
    s.push_notif_status = "";
    s.bundleID = "com.varnholt.cockpitrush";
    s.mmp = "TENJIN";
    s.mediation = "APPLOVIN";
    s.installerName = "com.android.vending";
    int level = 1 + int(rng() % 12);
    // Each game is won two times in three, and only a win moves the next game up a level, so a
    // third game can reach level 14.
    for (int g = 0, n = 1 + int(rng() % 3); g < n; ++g) {
        GameData game;
        game.level = level;
        bool win = rng() % 3 != 0;
        game.status = win ? "WIN" : "LOSE";
        game.playtime = 20000 + int(rng() % 40000);
        (win ? s.nb_win : s.nb_lose) += 1;
        s.playtime += game.playtime;
        level += win;
        s.games.push_back(game);
        s.AddEvent("interstitial_show", 1);
        AdData ad;
        ad.revenue = 0.002f;
        ad.country_code = "FR";
        ad.network_name = "Simulated";
        ad.ad_unit_id = "interstitial-unit";
        ad.placement = "next";
        s.ads_interstitial.push_back(ad);
    }
    // Play times are in milliseconds and this is whole seconds: games of 25000 and 31500 give 56.
    s.time_no_ads = s.playtime / 1000;
    app.session = std::move(s);
    return app.ToJson().dump();
}

}  // namespace cockpit
