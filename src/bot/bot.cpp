#include "bot/bot.h"

#include <cstdio>
#include <string>
#include <vector>

#include "ads/adsmanager.h"
#include "bot/autopilot.h"
#include "core/datamanager.h"
#include "flow/game.h"
#include "framework/vhmanager.h"
#include "levels/map.h"
#include "levels/resourcesmanager.h"
#include "modules/bonusmodule.h"
#include "platform/app/app.h"
#include "platform/data/prefab.h"
#include "platform/ui/button.h"
#include "platform/ui/uisystem.h"

namespace Varnholt {

using namespace platform;

namespace {

using States = Game::States;

// A level that has not ended after this much game time is given up.
constexpr float kLevelTimeLimit = 240;
constexpr float kMenuDelay = 0.5f;  // a player's pause before taking a menu's button
// A menu still up this long (real seconds of frames) after its button was taken is a game that cannot go
// on: the bot stops with a line instead of tapping for ever.
constexpr float kMenuTimeLimit = 30;

struct Result {
    int level = 0;
    std::string map;
    bool won = false;
    float seconds = 0;
    bool gaveUp = false;
    std::string bonuses;  // the bonuses switched on for the level, by key
};

class Runner {
  public:
    // takeOffers: bonuses offered at Home are taken; a validation declines them, so each map is judged as
    // it stands.
    Runner(App& app, bool takeOffers)
        : _app(app), _pilot(app.engine(), app.options().bot == "walk"), _takeOffers(takeOffers) {}

    // Runs until a level ended (won or lost) and the bot took the menu's button back to Home; false when
    // the app stopped first.
    bool PlayOne(Result& out) {
        bool ended = false;
        // --frames ends a bot's run too (a screenshot of the bot at play).
        while (!_app.shouldStop()) {
            Game* game = Game::Current();
            if (!game) return false;
            States s = game->state();
            float now = Time::time();
            if (s != _state) {
                if (_state == States::Playing) _pilot.End();
                if (s == States::Playing) {
                    _pilot.Begin();
                    _result = Result{};
                    _result.level = VHBehaviour::DATAMANAGER ? VHBehaviour::DATAMANAGER->GetLevel() : 0;
                    _result.map = game->map() ? game->map()->gameObject()->name() : "";
                    for (Bonus* b : BonusModule::GetActiveBonuses())
                        _result.bonuses += (_result.bonuses.empty() ? "" : ",") + b->key;
                    _levelStart = now;
                }
                if (_state == States::Playing && (s == States::Win || s == States::Lose)) {
                    _result.won = s == States::Win;
                    _result.seconds = now - _levelStart;
                    ended = true;
                }
                _state = s;
                _since = now;
                _menuSince = Time::unscaledTime();
                _clicked = false;
                _offerTaken = false;
            }
            // An ad on screen: the game is frozen; close it as a player would, once its close button shows.
            if (AdOnScreen()) {
                CloseAd();
                _menuSince = Time::unscaledTime();  // a menu's stuck clock starts after the ad
                _app.Step();
                continue;
            }
            _adSeenAt = -1;
            if (s != States::Playing && s != States::None &&
                Time::unscaledTime() - _menuSince > kMenuTimeLimit) {
                std::fprintf(stderr, "cockpit-rush: the bot is stuck: the %s screen stayed up for %.0f s\n",
                             Game::StateName(s), double(kMenuTimeLimit));
                return false;
            }
            if (ended && s == States::Home) {
                out = _result;
                return true;
            }
            switch (s) {
                case States::Home:
                    Home(now);
                    break;
                case States::Win:
                    Click("bNext", now);
                    break;
                case States::Lose:
                    Click("bRetry", now);
                    break;
                case States::Playing:
                    _pilot.Tick();
                    if (now - _levelStart > kLevelTimeLimit) {
                        _pilot.End();
                        out = _result;
                        out.gaveUp = true;
                        out.seconds = now - _levelStart;
                        return true;
                    }
                    break;
                case States::None:
                    break;
            }
            _app.Step();
        }
        return false;
    }

  private:
    // At Home with the bonus offer up, a player who likes free power-ups takes one (a rewarded ad, watched
    // to its end) and plays once the play button is back; declines when no ad could be had.
    void Home(float now) {
        auto& ui = _app.engine().System<UISystem>();
        if (!ui.FindControlObject("bNoThanks")) {
            Click("bPlay", now);
            return;
        }
        // Earned: the decline button fades away and the play button comes back.
        if (_offerTaken && !BonusModule::GetActiveBonuses().empty()) return;
        if (_takeOffers && !_offerTaken) {
            GameObject* offer = ui.FindControlObject("bActivate");
            Button* b = offer ? offer->GetComponent<Button>() : nullptr;
            if (b && b->IsInteractable()) {
                if (now - _since < kMenuDelay) return;
                _offerTaken = ui.ClickByName("bActivate");
                _clicked = true;
                _lastClick = now;
                return;
            }
        }
        Click("bNoThanks", now);
    }

    bool AdOnScreen() const {
        auto* vh = VHBehaviour::VHMANAGER.get();
        return vh && vh->adsManager && vh->adsManager->IsInterstitialOrRewardedVisible();
    }
    // Real time: game time stands still while an ad is up.
    void CloseAd() {
        float now = Time::unscaledTime();
        auto& ui = _app.engine().System<UISystem>();
        if (!ui.FindControlObject("bAdClose")) {
            _adSeenAt = -1;
            return;
        }
        if (_adSeenAt < 0) _adSeenAt = now;
        if (now - _adSeenAt >= kMenuDelay && now - _lastAdClick >= 1) {
            ui.ClickByName("bAdClose");
            _lastAdClick = now;
        }
    }

    // Takes the menu's button once it has been up for a moment, and again if the first tap went nowhere.
    void Click(const char* control, float now) {
        if (now - _since < kMenuDelay || (_clicked && now - _lastClick < 1)) return;
        // A player waits for the button to show (the win menu's comes after its fill): tapping where it
        // is not yet would only write a warning.
        auto& ui = _app.engine().System<UISystem>();
        if (ui.FindControlObject(control) && ui.ClickByName(control)) {
            _clicked = true;
            _lastClick = now;
        }
    }

    App& _app;
    AutoPilot _pilot;
    States _state = States::None;
    float _since = 0, _levelStart = 0, _lastClick = 0, _menuSince = 0;
    float _adSeenAt = -1, _lastAdClick = -10;
    bool _clicked = false;
    bool _takeOffers = true;
    bool _offerTaken = false;  // this Home's bonus offer was pressed
    Result _result;
};

void Print(const Result& r) {
    std::printf("level %d %s %s %.1fs%s%s\n", r.level, r.map.c_str(),
                r.gaveUp ? "lost" : (r.won ? "won" : "lost"), double(r.seconds),
                r.bonuses.empty() ? "" : " bonuses ", r.bonuses.c_str());
    std::fflush(stdout);
}

// Waits for the game's first Home.
bool Started(App& app) {
    for (int i = 0; i < 600; ++i) {
        if (VHBehaviour::GAME && VHBehaviour::GAME->state() == States::Home && VHBehaviour::RESOURCESMANAGER)
            return true;
        app.Step();
    }
    return false;
}

int Autoplay(App& app, int levels) {
    Runner runner(app, true);
    for (int i = 0; i < levels; ++i) {
        Result r;
        if (!runner.PlayOne(r)) return app.options().frames >= 0 && app.shouldStop() ? 0 : 1;
        Print(r);
        if (r.gaveUp) {
            std::fprintf(stderr, "cockpit-rush: the bot gave up on level %d (%s)\n", r.level, r.map.c_str());
            return 1;
        }
    }
    return 0;
}

int Validate(App& app) {
    ResourcesManager* rm = VHBehaviour::RESOURCESMANAGER.get();
    std::vector<PrefabRef> maps;
    for (int i = 0; i < rm->numberMaps; ++i) maps.push_back(rm->_GetMap(i));
    for (const PrefabRef& b : rm->bossMaps) maps.push_back(b);
    Runner runner(app, false);
    std::vector<std::string> failed;
    for (size_t i = 0; i < maps.size(); ++i) {
        if (!maps[i]) continue;
        std::string name = maps[i]->rootName();
        bool finished = false;
        for (int attempt = 0; attempt < 2 && !finished; ++attempt) {
            // The level to play next; at Home it is built at once, otherwise by the return to Home.
            rm->SetMapLast(maps[i]);
            Game* game = Game::Current();
            if (game->state() == States::Home) game->Reset();
            Result r;
            if (!runner.PlayOne(r)) return 1;
            Print(r);
            finished = r.won && !r.gaveUp;
        }
        if (!finished) failed.push_back(name);
    }
    if (failed.empty()) {
        std::printf("every map was finished (%zu)\n", maps.size());
        return 0;
    }
    for (const std::string& f : failed) std::printf("cannot finish %s\n", f.c_str());
    std::fflush(stdout);
    return 1;
}

}  // namespace

int RunBot(App& app) {
    if (!Started(app)) {
        std::fprintf(stderr, "cockpit-rush: the game never reached Home\n");
        return 1;
    }
    if (app.options().validateLevels) return Validate(app);
    return Autoplay(app, app.options().autoplay);
}

}  // namespace Varnholt
