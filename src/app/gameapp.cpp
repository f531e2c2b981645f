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

namespace {

std::string Hex(const Color& c) {
    char buf[8];
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

// What the pilot wears: the model, the colour skin chosen and the colours the meshes really have.
nlohmann::json SkinDump() {
    nlohmann::json j = nlohmann::json::object();
    if (VHBehaviour::DATAMANAGER) j["color"] = VHBehaviour::DATAMANAGER->GetSkin();
    Player* pilot = VHBehaviour::PLAYER.get();
    if (!pilot) return j;
    if (Character* body = pilot->character.get()) {
        if (Skin* worn = body->GetComponent<Skin>()) j["model"] = worn->key;
        if (SkinnedMeshRenderer* r = body->skin())
            for (const Material& m : r->materials)
                if (m.name.find("SkinCharacter") != std::string::npos) {
                    j["pilotColor"] = Hex(m.color);
                    break;
                }
    }
    if (Mecha* m = pilot->mecha(); m && m->meshRenderer && !m->meshRenderer->materials.empty())
        j["mechaColor"] = Hex(m->meshRenderer->materials.back().color);
    return j;
}

// Each station in use on the mecha: its kind (its object's name), whether it is on, and its pad's box on
// the screen in pixels, y up ([x0, y0, x1, y1]).
nlohmann::json StationsDump(Player* pilot) {
    nlohmann::json list = nlohmann::json::array();
    Mecha* m = pilot->mecha();
    if (!m || !m->Activator) return list;
    for (Transform* t : m->Activator->transform()->children()) {
        auto* a = t->gameObject()->GetComponent<Activator>();
        if (!a || !t->gameObject()->activeInHierarchy()) continue;
        Activator::ScreenRect r = a->PadScreenRect();
        list.push_back({{"kind", t->gameObject()->name()},
                        {"on", a->activate()},
                        {"pad", {r.min.x, r.min.y, r.max.x, r.max.y}}});
    }
    return list;
}

}  // namespace

std::string VersionLine() {
    return "cockpit-rush " + GameUtils::VHManager::VersionLabel();
}

AppHooks GameAppHooks(const AppOptions& options) {
    AppHooks hooks;
    hooks.loadScene = [config = options.config, gamesApi = options.gamesApi] {
        if (!config.empty()) GameUtils::VHConfig::SetOverrideFile(config);
        GameUtils::RequestManager::urlOverride = gamesApi;
        if (!LoadScene("Scenes/Main")) Log::Error("app", "the main scene could not be loaded");
    };
    hooks.stateName = []() -> std::string {
        return VHBehaviour::GAME ? Game::StateName(VHBehaviour::GAME->state()) : "";
    };
    hooks.fillDump = [](nlohmann::json& j) {
        Game* game = Game::Current();
        j["state"] = game ? Game::StateName(game->state()) : "None";
        if (auto* data = VHBehaviour::DATAMANAGER.get()) {
            j["level"] = data->GetLevel();
            j["bossLevel"] = data->BossLevel();
            j["bossLevelDone"] = data->IsBossLevelDone();
        }
        j["map"] = game && game->map() ? game->map()->gameObject()->name() : "";
        if (MenuGame* hud = game ? game->menuGame.get() : nullptr) {
            if (hud->uiJoystick) j["joystick"] = {{"shown", hud->uiJoystick->shown()}};
            auto fill = [](const Image* im) { return im ? im->fillAmount() : 1.f; };
            auto text = [](const Text* t) { return t ? t->text() : std::string(); };
            j["hud"] = {{"bomb", hud->bomb()},
                        {"charge", hud->charge()},
                        {"chargeInfini", hud->chargeInfini},
                        {"counterBomb", text(hud->CounterBomb.get())},
                        {"counterCharge", text(hud->CounterCharge.get())},
                        {"bombShown", hud->bBomb && hud->bBomb->gameObject()->activeSelf()},
                        {"bombClickable", hud->bBomb && hud->bBomb->IsInteractable()},
                        {"chargeClickable", hud->bCharge && hud->bCharge->IsInteractable()},
                        {"bombCooldownFill", fill(hud->bImageBomb.get())},
                        {"chargeCooldownFill", fill(hud->bImageCharge.get())}};
        }
        if (MenuWin* win = game ? game->menuWin.get() : nullptr; win && win->gameObject()->activeSelf()) {
            auto shown = [](const Ref<GameObject>& go) { return go && go->activeSelf(); };
            j["win"] = {{"fill", win->iFill ? win->iFill->fillAmount() : 0.f},
                        {"percent", win->tFill ? win->tFill->text() : std::string()},
                        {"skill", win->tSkill ? win->tSkill->text() : std::string()},
                        {"banner", shown(win->banner) && win->tBanner ? win->tBanner->text() : std::string()},
                        {"nextShown", win->bNext && win->bNext->gameObject()->activeSelf()}};
        }
        if (UI_BossProgress* strip = UI_BossProgress::Instance()) {
            // One character a point: 1 won, 0 not yet, B the boss.
            std::string points;
            for (auto& p : strip->_points) {
                Image* im = p ? p->GetComponentInChildren<Image>(true) : nullptr;
                points += !im                                   ? '?'
                          : im->sprite == strip->_iconBoss      ? 'B'
                          : im->sprite == strip->_iconPointFill ? '1'
                                                                : '0';
            }
            j["strip"] = {{"shown", strip->gameObject()->activeInHierarchy() && strip->_container &&
                                        strip->_container->activeSelf()},
                          {"points", points}};
        }
        if (auto* vh = VHBehaviour::VHMANAGER.get(); vh && vh->adsManager) {
            GameUtils::AdsManager* ads = vh->adsManager.get();
            j["ads"] = {{"interstitialVisible", ads->interstitialVisible},
                        {"rewardedVisible", ads->rewardedVisible},
                        {"delayInterstitial", ads->delayInterstitial()},
                        {"bannerHidden", ads->bannerHidden()},
                        {"interstitialsWatched", vh->dataManager ? vh->dataManager->GetInterstitialsNb() : 0},
                        {"rewardedsWatched", vh->dataManager ? vh->dataManager->GetRewardedsNb() : 0}};
        }
        if (Player* pilot = VHBehaviour::PLAYER.get()) {
            j["pilot"] = {{"speedMecha", pilot->speedMecha},
                          {"boosts", pilot->boostersActivated()},
                          {"flying", pilot->isFlyActivated()},
                          {"panel", !pilot->isCharacterPlay},
                          {"speed", pilot->speed},
                          {"characterFaster", pilot->characterFaster},
                          {"drones", pilot->GetComponentsInChildren<DroneBomb>().size()}};
            glm::vec2 feet = pilot->FeetScreen();
            j["pilot"]["screen"] = {feet.x, feet.y};
            j["stations"] = StationsDump(pilot);
            if (Mecha* m = pilot->mecha())
                j["mecha"] = {{"life", m->life()},           {"recovering", m->getHit()},
                              {"invincible", m->invincible}, {"shield", m->shield},
                              {"shockwave", m->shockwave},   {"charge", m->charge}};
        }
        if (BMReward* offer =
                game && game->menuHome ? dynamic_cast<BMReward*>(game->menuHome->bonusMenu.get()) : nullptr) {
            nlohmann::json keys = nlohmann::json::array();
            for (const auto& b : offer->bonusBtn)
                if (b && b->data && !b->gameObject()->destroyPending()) keys.push_back(b->data->key);
            j["offer"] = {
                {"shown", offer->gameObject()->activeInHierarchy()},
                {"bonuses", keys},
                {"noThanksShown", offer->bNoThanks && offer->bNoThanks->gameObject()->activeInHierarchy()}};
        }
        if (BonusModule* bm = BonusModule::Instance()) {
            // The catalogue with each bonus's games left (-1: for good) and whether this level offers it.
            nlohmann::json list = nlohmann::json::array();
            for (const auto& b : bm->live()) {
                if (!b) continue;
                bool offered = std::any_of(bm->nonExcluded().begin(), bm->nonExcluded().end(),
                                           [&](const auto& o) { return o.get() == b.get(); });
                list.push_back({{"key", b->key},
                                {"persistence", b->persistence},
                                {"offered", offered},
                                {"active", offered && b->persistence != 0}});
            }
            j["bonuses"] = list;
        }
        if (CoinModule::Instance())
            j["coins"] = {{"total", CoinModule::Total()}, {"current", CoinModule::Current()}};
        j["skin"] = SkinDump();
    };
    hooks.startBot = [](App& app) { return StartBot(app); };
    hooks.version = GameUtils::VHManager::VERSION;
    // Where the level stands, to a millimetre: the map's travel, the mecha, the pilot and the mecha's life.
    hooks.checkpoint = []() -> std::string {
        Game* game = Game::Current();
        DataManager* data = VHBehaviour::DATAMANAGER.get();
        char out[256];
        auto at = [](const Transform* t) { return t ? t->position() : glm::vec3(0); };
        Player* pilot = VHBehaviour::PLAYER.get();
        glm::vec3 map = at(game && game->map() ? game->map()->transform() : nullptr);
        glm::vec3 mecha = at(pilot && pilot->mecha() ? pilot->mecha()->transform() : nullptr);
        glm::vec3 body = at(pilot && pilot->character ? pilot->character->transform() : nullptr);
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
        bool playing = game->state() == Game::States::Playing;
        game->SetState(Game::States::Home);
        if (playing) game->SetState(Game::States::Playing);
    };
    return hooks;
}

}  // namespace Varnholt
