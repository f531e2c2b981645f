#include "bot/bot.h"

#include <cstdio>
#include <memory>
#include <optional>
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
#include "platform/core/time.h"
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

AutoPilot::Mode ModeOf(const std::string& bot) {
    if (bot == "walk") return AutoPilot::Mode::Walk;
    if (bot == "human") return AutoPilot::Mode::Human;
    return AutoPilot::Mode::Panel;
}

class Runner {
  public:
    // takeOffers: bonuses offered at Home are taken; a validation declines them, so each map is judged as
    // it stands.
    Runner(App& app, bool takeOffers)
        : _app(app),
          _pilot(app.engine(), ModeOf(app.options().bot), uint32_t(app.options().seed)),
          _takeOffers(takeOffers) {}

    enum class Tick { Going, Ended, Stopped };
    // One decision before a frame of the app: Going while the level is on (the app runs its frame next);
    // Ended once a level ended (won or lost) and the bot took the menu's button back to Home, with `out`
    // filled; Stopped when the app stopped first or the game cannot go on.
    Tick Frame(Result& out) {
        // --frames ends a bot's run too (a screenshot of the bot at play).
        if (_app.shouldStop()) return Tick::Stopped;
        Game* game = Game::Current();
        if (!game) return Tick::Stopped;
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
                _ended = true;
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
            return Tick::Going;
        }
        _adSeenAt = -1;
        if (s != States::Playing && s != States::None && Time::unscaledTime() - _menuSince > kMenuTimeLimit) {
            std::fprintf(stderr, "cockpit-rush: the bot is stuck: the %s screen stayed up for %.0f s\n",
                         Game::StateName(s), double(kMenuTimeLimit));
            return Tick::Stopped;
        }
        if (_ended && s == States::Home) {
            _ended = false;
            out = _result;
            return Tick::Ended;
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
                    return Tick::Ended;
                }
                break;
            case States::None:
                break;
        }
        return Tick::Going;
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
    bool _ended = false;       // the level being played has ended; Home closes it
    Result _result;
};

void Print(const Result& r) {
    std::printf("level %d %s %s %.1fs%s%s\n", r.level, r.map.c_str(),
                r.gaveUp ? "lost" : (r.won ? "won" : "lost"), double(r.seconds),
                r.bonuses.empty() ? "" : " bonuses ", r.bonuses.c_str());
    std::fflush(stdout);
}

// The bot's whole run, one decision before each frame of the app: it waits for the game's first Home, then
// plays the --autoplay levels or every map of --validate-levels, printing a line per level.
class Bot {
  public:
    explicit Bot(App& app) : _app(app), _validate(app.options().validateLevels), _runner(app, !_validate) {}

    // Nothing while the run goes on (the app runs its frame next); the exit code once it is over.
    std::optional<int> Frame() {
        for (;;) {
            switch (_phase) {
                case Phase::Starting:
                    if (!Started()) {
                        if (_startFrames++ < kStartFrames) return std::nullopt;
                        std::fprintf(stderr, "cockpit-rush: the game never reached Home\n");
                        return 1;
                    }
                    _phase = _validate ? Phase::Validating : Phase::Playing;
                    if (_validate) ListMaps();
                    continue;
                case Phase::Playing: {
                    if (_played == _app.options().autoplay) return 0;
                    Result r;
                    auto t = _runner.Frame(r);
                    if (t == Runner::Tick::Going) return std::nullopt;
                    if (t == Runner::Tick::Stopped)
                        return _app.options().frames >= 0 && _app.shouldStop() ? 0 : 1;
                    Print(r);
                    if (r.gaveUp) {
                        std::fprintf(stderr, "cockpit-rush: the bot gave up on level %d (%s)\n", r.level,
                                     r.map.c_str());
                        return 1;
                    }
                    ++_played;
                    continue;
                }
                case Phase::Validating:
                    if (auto done = Validate()) return done;
                    return std::nullopt;
            }
        }
    }

  private:
    enum class Phase { Starting, Playing, Validating };
    static constexpr int kStartFrames = 600;

    static bool Started() {
        return VHBehaviour::GAME && VHBehaviour::GAME->state() == States::Home &&
               VHBehaviour::RESOURCESMANAGER;
    }

    void ListMaps() {
        ResourcesManager* rm = VHBehaviour::RESOURCESMANAGER.get();
        for (int i = 0; i < rm->numberMaps; ++i) _maps.push_back(rm->_GetMap(i));
        for (const PrefabRef& b : rm->bossMaps) _maps.push_back(b);
    }

    // Each map is tried up to twice; nothing while an attempt is on, the exit code after the last map.
    std::optional<int> Validate() {
        for (;;) {
            if (!_attemptOn) {
                while (_map < _maps.size() && !_maps[_map]) ++_map;
                if (_map == _maps.size()) return Summary();
                // The level to play next; at Home it is built at once, otherwise by the return to Home.
                VHBehaviour::RESOURCESMANAGER->SetMapLast(_maps[_map]);
                Game* game = Game::Current();
                if (game->state() == States::Home) game->Reset();
                _attemptOn = true;
            }
            Result r;
            auto t = _runner.Frame(r);
            if (t == Runner::Tick::Going) return std::nullopt;
            if (t == Runner::Tick::Stopped) return 1;
            Print(r);
            _attemptOn = false;
            bool finished = r.won && !r.gaveUp;
            if (finished || ++_attempt == 2) {
                if (!finished) _failed.push_back(_maps[_map]->rootName());
                ++_map;
                _attempt = 0;
            }
        }
    }

    int Summary() const {
        if (_failed.empty()) {
            std::printf("every map was finished (%zu)\n", _maps.size());
            return 0;
        }
        for (const std::string& f : _failed) std::printf("cannot finish %s\n", f.c_str());
        std::fflush(stdout);
        return 1;
    }

    App& _app;
    bool _validate;
    Runner _runner;
    Phase _phase = Phase::Starting;
    int _startFrames = 0;
    int _played = 0;
    std::vector<PrefabRef> _maps;
    size_t _map = 0;
    int _attempt = 0;
    bool _attemptOn = false;
    std::vector<std::string> _failed;
};

}  // namespace

std::function<std::optional<int>()> StartBot(App& app) {
    auto bot = std::make_shared<Bot>(app);
    return [bot] { return bot->Frame(); };
}

}  // namespace Varnholt
