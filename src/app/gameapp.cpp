/*
 * Builds the table of callbacks through which the app loop drives the game without knowing its
 * classes. Only the scene loader carries data of its own, copied from the options; the others
 * capture nothing and look up what they need each time they run. The state, dump, checkpoint and
 * reload callbacks therefore follow whichever game is current, and where a lookup gives null they
 * skip that part or fall back to a fixed value.
 */
#include "app/gameapp.h"

#include <algorithm>

#include "ads/adsmanager.h"
#include "analytics/requestmanager.h"
#include "bot/bot.h"
#include "core/datamanager.h"
#include "flow/game.h"
#include "framework/vhconfig.h"
#include "framework/vhdatamanager.h"
#include "framework/vhmanager.h"
#include "hazards/rocks.h"
#include "levels/map.h"
#include "menus/menugame.h"
#include "menus/menuhome.h"
#include "menus/menuwin.h"
#include "menus/uibossprogress.h"
#include "modules/bonusmenu.h"
#include "modules/bonusmodule.h"
#include "modules/coinmodule.h"
#include "modules/skinmodule.h"
#include "pilot/activator.h"
#include "pilot/mecha.h"
#include "pilot/player.h"
#include "pilot/uijoystick.h"
#include "platform/core/log.h"
#include "platform/data/prefab.h"
#include "platform/render/meshrenderer.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

using namespace platform;

namespace Varnholt {

std::string VersionLine() {
    return "cockpit-rush " + GameUtils::VHManager::VersionLabel();
}

AppHooks GameAppHooks(const AppOptions& options) {
    AppHooks hooks;
    // Both options are captured by value, so the hook does not depend on the options reference
    // still being valid when it runs.
    hooks.loadScene = [config = options.config, gamesApi = options.gamesApi] {
        // The overrides go in before LoadScene, so code that runs during the load already sees
        // them. An empty config leaves the override file as it was, while the URL is assigned even
        // when empty.
        if (!config.empty()) GameUtils::VHConfig::SetOverrideFile(config);
        GameUtils::RequestManager::urlOverride = gamesApi;
        if (!LoadScene("Scenes/Main")) Log::Error("app", "the main scene could not be loaded");
    };
    hooks.stateName = []() -> std::string {
        return VHBehaviour::GAME ? Game::StateName(VHBehaviour::GAME->state()) : "";
    };
    // Each subsystem writes its own part.
    hooks.fillDump = [](nlohmann::json& j) {
        Game::DumpState(j);
        if (auto* data = VHBehaviour::DATAMANAGER.get()) data->DumpState(j);
        // The two menus and the bonus offer are reached through this pointer, so a null game skips
        // all three.
        Game* game = Game::Current();
        if (MenuGame* hud = game ? game->menuGame.get() : nullptr) hud->DumpState(j);
        if (MenuWin* win = game ? game->menuWin.get() : nullptr) win->DumpState(j);
        if (UI_BossProgress* strip = UI_BossProgress::Instance()) strip->DumpState(j);
        if (auto* vh = VHBehaviour::VHMANAGER.get(); vh && vh->adsManager) vh->adsManager->DumpState(j);
        if (Player* pilot = VHBehaviour::PLAYER.get()) pilot->DumpState(j);
        // The cast gives null both for no bonus menu and for one of another type, so only a
        // BMReward is dumped.
        if (auto* offer =
                game && game->menuHome ? dynamic_cast<BMReward*>(game->menuHome->bonusMenu.get()) : nullptr)
            offer->DumpState(j);
        if (BonusModule* bm = BonusModule::Instance()) bm->DumpState(j);
        CoinModule::DumpState(j);
        SkinModule::DumpState(j);
    };
    hooks.startBot = [](App& app) { return StartBot(app); };
    hooks.version = GameUtils::VHManager::VERSION;
    // Where the level stands, to a millimetre: the map's travel, the mecha, the pilot and the mecha's life.
    hooks.checkpoint = []() -> std::string {
        Game* game = Game::Current();
        DataManager* data = VHBehaviour::DATAMANAGER.get();
        char out[256];
        // A missing object reads as the origin, which keeps the line's layout fixed.
        auto at = [](const Transform* t) { return t ? t->position() : glm::vec3(0); };
        Player* pilot = VHBehaviour::PLAYER.get();
        glm::vec3 map = at(game && game->map() ? game->map()->transform() : nullptr);
        glm::vec3 mecha = at(pilot && pilot->mecha() ? pilot->mecha()->transform() : nullptr);
        glm::vec3 body = at(pilot && pilot->character ? pilot->character->transform() : nullptr);
        // With no game, data or pilot the line starts "None level 0 map
        // 0.000000,0.000000,0.000000" and ends "life 0". Text beyond the buffer is cut off, not
        // written past its end.
        std::snprintf(out, sizeof out,
                      "%s level %d map %.6f,%.6f,%.6f mecha %.6f,%.6f,%.6f pilot %.6f,%.6f,%.6f life %d",
                      game ? Game::StateName(game->state()) : "None", data ? data->GetLevel() : 0,
                      double(map.x), double(map.y), double(map.z), double(mecha.x), double(mecha.y),
                      double(mecha.z), double(body.x), double(body.y), double(body.z),
                      pilot && pilot->mecha() ? pilot->mecha()->life() : 0);
        return out;
    };
    // A map or prefab changed on disk: the current level again from its start, in the state it was in.
    hooks.reloadLevel = [] {
        Game* game = Game::Current();
        if (!game) return;
        // Read before the switch to Home, which replaces the state.
        bool playing = game->state() == Game::States::Playing;
        game->SetState(Game::States::Home);
        // Only Playing is entered again; from any other state the reload ends at Home.
        if (playing) game->SetState(Game::States::Playing);
    };
    return hooks;
}

}  // namespace Varnholt
