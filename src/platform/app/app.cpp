#include "platform/app/app.h"
#include "platform/data/json.h"

#include "platform/app/recorder.h"
#include "platform/data/prefab.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <CLI/CLI.hpp>

#include "platform/audio/audiosystem.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/data/outbox.h"
#include "platform/data/playerprefs.h"
#include "platform/data/resources.h"
#include "platform/input/input.h"
#include "platform/net/http.h"
#include "platform/net/reachability.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/services/device.h"
#include "platform/services/keyboard.h"
#include "platform/services/simulatedads.h"
#include "platform/ui/uisystem.h"
#include "platform/window/window.h"

namespace platform {

int ParseCommandLine(int argc, char** argv, AppOptions& o, std::string& error,
                     const std::string& versionLine) {
    CLI::App cli{"Cockpit Rush: pilot a walking mecha from inside its cockpit."};
    if (!versionLine.empty()) cli.set_version_flag("-v,--version", versionLine, "print the version and exit");
    cli.add_flag("--headless", o.headless, "no window; fixed frame time; deterministic from --seed");
    cli.add_option("--frames", o.frames, "stop after N frames")->check(CLI::NonNegativeNumber);
    // A range alone lets "nan" through (every comparison with it is false), and a NaN frame time never
    // advances the game: a run that waits on it would never end.
    auto finite = CLI::Validator(
        [](std::string& text) -> std::string {
            double v = 0;
            if (!ParseDecimal(text, v)) return "'" + text + "' is not a finite decimal number";
            return {};
        },
        "FINITE");
    cli.add_option("--dt", o.dt, "frame time in seconds for headless runs (default 1/60)")
        ->check(finite)
        ->check(CLI::Range(0.0001, 1.0));
    cli.add_option("--seed", o.seed, "seed of the random source");
    cli.add_option("--data-dir", o.dataDir, "folder of the saved preferences");
    cli.add_option("--config", o.config, "framework configuration file (default assets/VHConfigData.json)")
        ->check(CLI::ExistingFile);
    cli.add_option("--script", o.script, "replay timed inputs from FILE")->check(CLI::ExistingFile);
    cli.add_option("--autoplay", o.autoplay, "a bot plays N levels")->check(CLI::NonNegativeNumber);
    cli.add_flag("--validate-levels", o.validateLevels,
                 "the bot plays every map and lists those it cannot finish");
    cli.add_option("--bot", o.bot,
                   "how the bot plays: walk (the pilot with the joystick only), panel, or human (walks as a "
                   "person does: late, with a finger, missing sometimes)")
        ->check(CLI::IsMember({"walk", "panel", "human"}));
    cli.add_option("--screenshot", o.screenshot, "write the last frame as PNG (or JPEG for .jpg/.jpeg)")
        ->check(CLI::Validator(
            [](std::string& path) -> std::string {
                if (!std::filesystem::path(path).has_extension() || IsImageFileName(path)) return {};
                return path + ": a screenshot is written as .png, .jpg or .jpeg";
            },
            "IMAGE"));
    cli.add_option("--dump-state", o.dumpState, "write the game's state as JSON at exit");
    cli.add_option("--log", o.logCategories, "comma-separated debug log categories, or all");
    cli.add_option("--audio-out", o.audioOut, "headless: mix all sound into a WAV file");
    cli.add_flag("--offline", o.offline, "the connection check answers offline (the no-connection screen)");
    cli.add_option("--games-api", o.gamesApi, "base address of the games API (http://host:port/v)")
        ->check([](const std::string& url) -> std::string {
            bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
            return web ? "" : "an http:// or https:// address";
        });
    cli.add_option("--assets", o.assets,
                   "the folder of the game's assets (default: assets/ beside the program)");
    cli.add_option("--fps", o.fps,
                   "windowed: at most N frames a second where the display has no vsync; 0: no cap")
        ->check(CLI::Range(0, 1000));
    cli.add_option("--safe-area", o.safeArea,
                   "TOP,BOTTOM,LEFT,RIGHT pixels the interface keeps clear of, as a phone's notch would")
        ->check([](const std::string& text) {
            SafeArea a;
            std::string why;
            return ParseSafeArea(text, a, why) ? std::string() : why;
        });
    cli.add_option("--pref", o.prefs, "KEY=int:V|float:V|string:V written to the preferences before start");
    cli.add_option("--record", o.record,
                   "write every input of the session to FILE, a script --script replays");
    cli.add_flag("--watch", o.watch, "reload a map or prefab file when it changes, rebuilding the level");
    cli.add_option("--ads", o.ads, "the simulated ad service: fill=F,latency=S,fail=none|nofill|load|display")
        ->check([](const std::string& text) {
            SimulatedAdSettings s;
            std::string why;
            return ParseAdsOption(text, s, why) ? std::string() : why;
        });
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        std::fputs(cli.help().c_str(), stdout);
        return -1;
    } catch (const CLI::CallForVersion& e) {
        std::puts(e.what());
        return -1;
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return 2;
    }
    for (auto& p : o.prefs) {
        PrefAssignment a;
        if (!ParsePrefAssignment(p, a, error)) return 2;
    }
    if (!o.record.empty() && (o.autoplay > 0 || o.validateLevels)) {
        error = "--record keeps a player's inputs; a bot's run is replayed from its --seed";
        return 2;
    }
    return 0;
}

bool ParseSafeArea(const std::string& text, SafeArea& out, std::string& error) {
    int v[4] = {0, 0, 0, 0};
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        size_t end = i < 3 ? text.find(',', at) : text.size();
        if (end == std::string::npos) end = text.size();
        auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + end, v[i]);
        if (ec != std::errc() || ptr != text.data() + end || end == at || v[i] < 0) {
            error = "--safe-area " + text + ": expected TOP,BOTTOM,LEFT,RIGHT in whole pixels, none below 0";
            return false;
        }
        at = end + 1;
    }
    if (at != text.size() + 1) {
        error = "--safe-area " + text + ": expected TOP,BOTTOM,LEFT,RIGHT in whole pixels, none below 0";
        return false;
    }
    out = SafeArea{v[2], v[3], v[0], v[1]};
    return true;
}

bool ParsePrefAssignment(const std::string& text, PrefAssignment& out, std::string& error) {
    auto eq = text.find('=');
    auto colon = eq == std::string::npos ? std::string::npos : text.find(':', eq);
    if (eq == std::string::npos || eq == 0 || colon == std::string::npos) {
        error = "--pref " + text + ": expected KEY=int:V, KEY=float:V or KEY=string:V";
        return false;
    }
    out.key = text.substr(0, eq);
    std::string type = text.substr(eq + 1, colon - eq - 1);
    std::string value = text.substr(colon + 1);
    try {
        size_t used = 0;
        if (type == "int") {
            out.type = PrefAssignment::Type::Int;
            out.i = std::stoi(value, &used);
            if (used != value.size()) throw std::invalid_argument("trailing");
        } else if (type == "float") {
            out.type = PrefAssignment::Type::Float;
            out.f = std::stof(value, &used);
            if (used != value.size()) throw std::invalid_argument("trailing");
        } else if (type == "string") {
            out.type = PrefAssignment::Type::String;
            out.s = value;
        } else {
            error = "--pref " + text + ": the type must be int, float or string";
            return false;
        }
    } catch (const std::exception&) {
        error = "--pref " + text + ": '" + value + "' is not a valid " + type;
        return false;
    }
    return true;
}

App::App(AppOptions options, AppHooks hooks) : _options(std::move(options)), _hooks(std::move(hooks)) {}
App::~App() {
    Shutdown();
}

bool App::Start(std::string& error) {
    // A file-size limit must not end the game: the write past it fails instead, and the saves report it as
    // they report a full disk.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    if (!_options.logCategories.empty()) Log::SetCategories(_options.logCategories);
    // Headless runs never reach a speaker: OpenAL is told so before anything loads it.
    if (_options.headless) setenv("ALSOFT_DRIVERS", "null", 0);
    Random::InitState(_options.seed);
    SimulatedAdService::SetCommandLine(_options.ads, _options.seed);
    {
        // Without its assets the game cannot show anything: say where they were looked for, and stop.
        std::string looked;
        auto roots = Resources::FindRoots(_options.assets, looked);
        if (roots.empty()) {
            error = "no assets folder at " + looked +
                    (_options.assets.empty() ? " (beside the program); name one with --assets DIR" : "");
            return false;
        }
        Resources::SetRoots(std::move(roots));
    }
    if (!_options.script.empty()) {
        std::ifstream in(_options.script);
        if (!in) {
            error = "cannot read script " + _options.script;
            return false;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        auto lines = ParseScript(ss.str(), error, &_scriptHeader);
        if (!lines) {
            error = _options.script + ": " + error;
            return false;
        }
        _script = std::make_unique<ScriptPlayer>(std::move(*lines));
        // A recorded session replays from the seed it was played with.
        if (_scriptHeader.seed) {
            Random::InitState(*_scriptHeader.seed);
            SimulatedAdService::SetCommandLine(_options.ads, *_scriptHeader.seed);
        }
        CheckReplayHeader(_scriptHeader);
    }
    PlayerPrefs::Open(_options.dataDir.empty() ? PlayerPrefs::DefaultDataDir()
                                               : std::filesystem::path(_options.dataDir));
    for (auto& p : _options.prefs) {
        PrefAssignment a;
        std::string why;
        if (!ParsePrefAssignment(p, a, why)) continue;  // checked while parsing the command line
        switch (a.type) {
            case PrefAssignment::Type::Int:
                PlayerPrefs::SetInt(a.key, a.i);
                break;
            case PrefAssignment::Type::Float:
                PlayerPrefs::SetFloat(a.key, a.f);
                break;
            case PrefAssignment::Type::String:
                PlayerPrefs::SetString(a.key, a.s);
                break;
        }
    }
    if (!_scriptHeader.prefs.empty()) {
        if (!PlayerPrefs::Entries().empty())
            PLOG_WARN("app",
                      "replay: the data folder already holds preferences; replay into an empty "
                      "--data-dir to start where the session started");
        for (const std::string& p : _scriptHeader.prefs) {
            PrefAssignment a;
            std::string why;
            if (!ParsePrefAssignment(p, a, why)) {
                PLOG_WARN("app", "replay: " << why);
                continue;
            }
            if (a.type == PrefAssignment::Type::Int) PlayerPrefs::SetInt(a.key, a.i);
            if (a.type == PrefAssignment::Type::Float) PlayerPrefs::SetFloat(a.key, a.f);
            if (a.type == PrefAssignment::Type::String)
                PlayerPrefs::SetString(a.key, UnescapeScriptText(a.s));
        }
    }
    // What the session starts from, before the game writes its first launch into it.
    if (_options.record.empty() && !_options.headless && PlayerPrefs::GetInt(kRecordLastSessionKey, 0) == 1)
        _options.record = (PlayerPrefs::dataDir() / kLastSessionFile).string();
    if (!_options.record.empty()) {
        for (const PrefEntry& e : PlayerPrefs::Entries()) {
            char number[32];
            switch (e.type) {
                case PrefType::Int:
                    _recordPrefs.push_back(e.key + "=int:" + std::to_string(e.intValue));
                    break;
                case PrefType::Float:
                    std::snprintf(number, sizeof number, "%.9g", double(e.floatValue));
                    _recordPrefs.push_back(e.key + "=float:" + number);
                    break;
                case PrefType::String:
                    _recordPrefs.push_back(e.key + "=string:" + EscapeScriptText(e.stringValue));
                    break;
            }
        }
    }
    EngineSettings settings;
    settings.headless = _options.headless;
    if (_scriptHeader.screen && _options.headless) {
        settings.screenWidth = _scriptHeader.screen->first;
        settings.screenHeight = _scriptHeader.screen->second;
    }
    _engine = std::make_unique<Engine>(settings);
    // SDL 2 reports no safe area (a notch); the phone build is to pass the activity's insets, and QA can
    // try a layout around one with --safe-area.
    SafeArea insets;
    if (std::string why; !_options.safeArea.empty() && ParseSafeArea(_options.safeArea, insets, why))
        _engine->SetSafeArea(insets);
    // Sound follows the application: silent in the background, mixed into a file when asked.
    _engine->onApplicationPause.AddListener(
        [this](bool paused) { _engine->System<AudioSystem>().SetPaused(paused); });
    if (!_options.audioOut.empty())
        _engine->System<AudioSystem>().EnableCapture(_options.audioOut);
    else if (_options.headless)
        _engine->System<AudioSystem>().UseSilence();  // nobody listens: no device, no decoding
    else
        _engine->System<AudioSystem>().OpenDeviceAfterFirstFrame();  // the first picture comes first
    Reachability::SetForcedOffline(_options.offline);
    // Without a probe address a windowed game asks the system for a network; a headless run (tests, CI, the
    // bot) must play the same on any machine, so it counts as connected unless told --offline.
    Reachability::UseSystemView(!_options.headless);
    _engine->onLowMemory.AddListener([] {
        size_t n = Resources::UnloadUnusedAssets();
        PLOG_WARN("app", "low memory: " << n << " unused assets released");
    });
    // A window when playing on a desktop, an offscreen surface when a headless run wants a picture.
    if (!_options.headless || !_options.screenshot.empty() || _options.offscreenWindow) {
        _window = std::make_unique<Window>(*_engine);
        WindowSettings ws;
        ws.headless = _options.headless;
        if (_scriptHeader.screen && _options.headless) {
            ws.width = _scriptHeader.screen->first;
            ws.height = _scriptHeader.screen->second;
        }
        if (_window->Open(ws)) {
            // A desktop player's language; headless runs stay on the environment's, so they replay alike.
            if (!_options.headless) {
                if (std::string locale = Window::PreferredLocale(); !locale.empty())
                    Device::SetSystemLocale(locale);
            }
            _engine->SetScreenSize(_window->pixelWidth(), _window->pixelHeight());
            auto& renderer = _engine->System<Renderer>();
            if (!renderer.Attach(*_window)) PLOG_ERROR("app", "the renderer could not start");
            // A headless run wants one picture at its end: draw only that frame.
            if (_options.headless) renderer.SetDrawEveryFrame(false);
            if (!_options.headless && _window->offscreen())
                PLOG_WARN("app",
                          "no display: running offscreen (video driver " << _window->videoDriver() << ")");
        } else {
            _window.reset();
            if (!_options.headless) {
                error = "no window could be opened (see the log); use --headless to run without one";
                return false;
            }
        }
    }
    if (!_options.record.empty()) {
        std::string why;
        _recorder = std::make_unique<Recorder>();
        if (!_recorder->Open(_options.record, why)) {
            error = why;
            return false;
        }
        StartRecording();
    }
    if (_hooks.loadScene) {
        _hooks.loadScene();
        // A game whose scene did not load cannot be played: say so and stop, rather than run (or show a
        // blank window) for ever.
        if (_engine->scene().rootGameObjects().empty()) {
            error = "the game's scene could not be loaded (see the log above)";
            return false;
        }
    }
    return true;
}

bool App::shouldStop() const {
    if (_stop || _engine->quitRequested()) return true;
    if (_options.frames >= 0) return _framesRun >= _options.frames;
    // A recorded session that never reached its quit (the program was killed) ends where its record does.
    if (_script && _script->hasFrameLines() && _script->finished()) return true;
    // Without a frame count, a headless run with nothing driving it stops after ten seconds of frames.
    if (_options.headless && !_script && _options.autoplay == 0 && !_options.validateLevels)
        return _framesRun >= 600;
    return false;
}

glm::vec2 App::ToScreen(const ScriptEvent& ev) const {
    // Scripts speak the 1248 x 2688 reference frame; the screen may be any size. In double, so that a
    // recorded pixel comes back as the same float.
    return {float(double(ev.x) * _engine->screenWidth() / 1248.0),
            float(double(ev.y) * _engine->screenHeight() / 2688.0)};
}

namespace {
std::string Number(double v) {
    char out[32];
    std::snprintf(out, sizeof out, "%.9g", v);
    return out;
}
}  // namespace

void App::Record(const std::string& event) {
    if (_recorder) _recorder->Event(_framesRun, event);
}

void App::RecordPointer(const char* kind, const PointerEvent& e) {
    std::string at = Number(double(e.position.x) * 1248.0 / _engine->screenWidth()) + " " +
                     Number(double(e.position.y) * 2688.0 / _engine->screenHeight());
    Record(std::string(kind) + " " + at + " " + std::to_string(e.pointerId));
}

void App::StartRecording() {
    _recorder->Line("version " + (_hooks.version.empty() ? std::string("unknown") : _hooks.version));
    _recorder->Line("seed " + std::to_string(_scriptHeader.seed.value_or(_options.seed)));
    _recordedWidth = _engine->screenWidth();
    _recordedHeight = _engine->screenHeight();
    _recorder->Line("screen " + std::to_string(_recordedWidth) + " " + std::to_string(_recordedHeight));
    for (const std::string& p : _recordPrefs) _recorder->Line("pref " + p);
    for (const auto& [path, hash] : HashContentFiles())
        _recorder->Line("asset " + EscapeScriptText(path) + " " + hash);
    // The window's own events: what a player's mouse, fingers and keys did.
    if (_window) {
        _window->onPointer.AddListener([this](const PointerEvent& e) {
            static const char* kinds[] = {"down", "move", "up", "cancel"};
            if (e.phase == PointerPhase::Cancel)
                Record("cancel " + std::to_string(e.pointerId));
            else
                RecordPointer(kinds[int(e.phase)], e);
        });
        _window->onKey.AddListener([this](const WindowKeyEvent& k) {
            if (!k.repeat) Record((k.down ? "keydown " : "keyup ") + k.name);
        });
    }
    _engine->onApplicationPause.AddListener([this](bool paused) { Record(paused ? "pause" : "resume"); });
}

void App::CheckReplayHeader(const ScriptHeader& header) {
    if (!header.version.empty() && !_hooks.version.empty() && header.version != _hooks.version)
        PLOG_WARN("app", "replay: recorded with version " << header.version << "; this is " << _hooks.version
                                                          << ", so the replay may differ");
    if (header.assets.empty()) return;
    auto now = HashContentFiles();
    std::vector<std::string> changed;
    for (const auto& [path, hash] : header.assets) {
        auto it = now.find(path);
        if (it == now.end())
            changed.push_back(path + " (gone)");
        else if (it->second != hash)
            changed.push_back(path);
    }
    for (const auto& [path, hash] : now)
        if (!header.assets.count(path)) changed.push_back(path + " (new)");
    if (changed.empty()) return;
    std::string list;
    for (size_t i = 0; i < changed.size() && i < 6; ++i) list += (i ? ", " : "") + changed[i];
    if (changed.size() > 6) list += " and " + std::to_string(changed.size() - 6) + " more";
    PLOG_WARN("app", "replay: the map and prefab files differ from the recording: " << list);
}

void App::Checkpoint(int frame) {
    if (!_hooks.checkpoint) return;
    const std::string* recorded = _script ? _script->CheckAt(frame) : nullptr;
    if (!_recorder && !recorded) return;
    std::string now = _hooks.checkpoint();
    if (_recorder) _recorder->Event(frame, "check " + now);
    if (recorded && *recorded != now) {
        PLOG_ERROR("app", "the replay diverged at frame " << frame << ": recorded \"" << *recorded
                                                          << "\", replayed \"" << now << "\"");
        _exitCode = 1;
        _stop = true;
    }
}

void App::Fire(const ScriptEvent& ev) {
    if (_recorder) {
        // What a script drives is recorded too (pause and resume through the engine's own event).
        switch (ev.kind) {
            case ScriptEvent::Kind::Down:
            case ScriptEvent::Kind::Move:
            case ScriptEvent::Kind::Up: {
                static const char* kinds[] = {"down", "move", "up"};
                PointerEvent e{PointerPhase(int(ev.kind)), ev.pointer.value_or(kScriptPointerId),
                               ToScreen(ev)};
                RecordPointer(kinds[int(ev.kind)], e);
                break;
            }
            case ScriptEvent::Kind::Cancel:
                Record("cancel " + std::to_string(ev.pointer.value_or(kScriptPointerId)));
                break;
            case ScriptEvent::Kind::Tap:
                Record("tap " + Number(ev.x) + " " + Number(ev.y));
                break;
            case ScriptEvent::Kind::Click:
                Record("click " + ev.arg);
                break;
            case ScriptEvent::Kind::Key:
                Record("key " + ev.arg);
                break;
            case ScriptEvent::Kind::KeyDown:
                Record("keydown " + ev.arg);
                break;
            case ScriptEvent::Kind::KeyUp:
                Record("keyup " + ev.arg);
                break;
            case ScriptEvent::Kind::Type:
                Record("type " + ev.arg);
                break;
            default:
                break;
        }
    }
    switch (ev.kind) {
        case ScriptEvent::Kind::FrameTime:
            _replayDt = ev.x;
            break;
        case ScriptEvent::Kind::Screen:
            // A headless replay takes the recorded window's size; a window keeps its own.
            if (!_window) _engine->SetScreenSize(int(ev.x), int(ev.y));
            break;
        case ScriptEvent::Kind::Check:
            break;
        case ScriptEvent::Kind::Cancel:
            _engine->System<Input>().PointerCancel(ev.pointer.value_or(kScriptPointerId));
            break;
        case ScriptEvent::Kind::KeyDown:
        case ScriptEvent::Kind::KeyUp:
            _engine->System<Input>().QueueKey(ev.arg, ev.kind == ScriptEvent::Kind::KeyDown);
            break;
        case ScriptEvent::Kind::Pause:
            _engine->ApplicationPause(true);
            break;
        case ScriptEvent::Kind::Resume:
            _engine->ApplicationPause(false);
            break;
        case ScriptEvent::Kind::Quit:
            // The same path as a window closing or the phone ending the app.
            _engine->ApplicationQuit();
            break;
        case ScriptEvent::Kind::Dump:
            WriteDump(ev.arg);
            break;
        case ScriptEvent::Kind::Key:
            if (auto kb = TouchScreenKeyboard::current()) {
                if (ev.arg == "Return" || ev.arg == "Enter")
                    kb->Confirm();
                else if (ev.arg == "Escape")
                    kb->Cancel();
            }
            _engine->System<Input>().KeyPress(ev.arg);
            break;
        case ScriptEvent::Kind::Down:
            _engine->System<Input>().PointerDown(ev.pointer.value_or(kScriptPointerId), ToScreen(ev));
            break;
        case ScriptEvent::Kind::Move:
            _engine->System<Input>().PointerMove(ev.pointer.value_or(kScriptPointerId), ToScreen(ev));
            break;
        case ScriptEvent::Kind::Up:
            _engine->System<Input>().PointerUp(ev.pointer.value_or(kScriptPointerId), ToScreen(ev));
            break;
        case ScriptEvent::Kind::Tap:
            _engine->System<Input>().Tap(ToScreen(ev));
            break;
        case ScriptEvent::Kind::Click:
            if (!_engine->System<UISystem>().ClickByName(ev.arg))
                PLOG_WARN("app", "script: no active control named '" << ev.arg << "' to click");
            break;
        case ScriptEvent::Kind::Type:
            if (auto kb = TouchScreenKeyboard::current()) kb->SetText(ev.arg);
            break;
    }
}

void App::Step() {
    if (_script) {
        std::string state = _hooks.stateName ? _hooks.stateName() : "";
        // The script's clock is the app's, not the game's: it goes on in the background, so a script
        // can resume what it paused.
        _script->Tick(float(_clock), state, _framesRun, [this](const ScriptEvent& ev) { Fire(ev); });
    }
    float dt = _replayDt > 0 && _options.headless ? _replayDt : _options.dt;
    // In the background a window only waits for the event that brings the app back (a browser runs no
    // frames in the background: its page's return is the event).
#ifdef __EMSCRIPTEN__
    if (_window) _window->PumpEvents(0);
#else
    if (_window) _window->PumpEvents(_engine->isPaused() && !_options.headless ? 100 : 0);
#endif
    // Asked to quit (a closed window, a script): no frame follows the quit.
    if (_engine->quitRequested()) return;
    double elapsed = dt;
    if (!_options.headless) {
        Pace();
        // Windowed: real elapsed time, bounded so a stall does not become a leap.
        double now = Now();
        elapsed = _lastTicks < 0 ? 1.0 / 60.0 : std::max(0.0, now - _lastTicks);
        dt = float(std::clamp(elapsed, 0.0005, 0.1));
        _lastTicks = now;
    }
    _clock += _engine->isPaused() ? elapsed : dt;
    // Preference writes that met a lock or a full disk are retried here (in the background too), never
    // waited for.
    PlayerPrefs::Poll();
    ++_framesRun;
    if (_engine->isPaused()) {
        // The application is in the background: no game time passes, no physics runs, nothing is drawn.
        _backFromBackground = true;
        // Transfers already started go on (the session posted on the way out must leave); their answers
        // reach the game when it is back.
        Http::Poll();
        return;
    }
    // The first frame back is a normal frame, not one as long as the absence.
    if (_backFromBackground && !_options.headless) dt = 1.f / 60.f;
    _backFromBackground = false;
    const int frame = _framesRun - 1;
    if (_recorder) {
        uint32_t bits = 0;
        std::memcpy(&bits, &dt, sizeof bits);
        if (bits != _recordedDt) _recorder->Event(frame, "dt " + Number(dt));
        _recordedDt = bits;
        if (_engine->screenWidth() != _recordedWidth || _engine->screenHeight() != _recordedHeight) {
            _recordedWidth = _engine->screenWidth();
            _recordedHeight = _engine->screenHeight();
            _recorder->Event(
                frame, "screen " + std::to_string(_recordedWidth) + " " + std::to_string(_recordedHeight));
        }
    }
    _engine->Frame(dt);
    // A checkpoint a second (of frames at 60 a second): what a replay must reach again.
    if ((frame + 1) % 60 == 0) Checkpoint(frame);
    if (_options.watch) PollWatch();
}

// The map and prefab files on disk, looked at twice a second: an edit that parses is loaded into the
// running game and the level rebuilt at its start; one that does not keeps the running level.
void App::PollWatch() {
    double now = _options.headless ? _clock : Now();
    if (now < _nextWatch) return;
    _nextWatch = now + 0.5;
    std::map<std::string, int64_t> seen;
    std::map<std::string, std::filesystem::path> where;
    for (const std::filesystem::path& root : Resources::roots())
        for (const char* folder : {"Maps", "Prefabs"}) {
            std::error_code ec;
            if (!std::filesystem::is_directory(root / folder, ec)) continue;
            for (auto it = std::filesystem::recursive_directory_iterator(root / folder, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
                std::string rel = std::filesystem::relative(it->path(), root, ec).generic_string();
                if (ec || seen.count(rel)) continue;
                auto time = std::filesystem::last_write_time(it->path(), ec);
                seen[rel] = ec ? 0 : int64_t(time.time_since_epoch().count());
                where[rel] = it->path();
            }
        }
    bool first = _watched.empty();
    std::vector<std::string> changed;
    for (const auto& [rel, time] : seen)
        if (!first && (!_watched.count(rel) || _watched[rel] != time)) changed.push_back(rel);
    _watched = std::move(seen);
    if (changed.empty()) return;
    for (const std::string& rel : changed) {
        std::ifstream in(where[rel], std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        try {
            Json parsed = Json::parse(text);
            (void)parsed;
        } catch (const Json::parse_error& e) {
            PLOG_WARN("watch", rel << " does not parse (" << e.what() << "); the running level is kept");
            return;
        }
    }
    std::string list;
    for (const std::string& rel : changed) {
        std::string path = rel.substr(0, rel.size() - 5);  // the resource path, without ".json"
        if (!Prefab::Reload(path)) {
            PLOG_WARN("watch", rel << " no longer loads (see above); the running level is kept");
            return;
        }
        list += (list.empty() ? "" : ", ") + rel;
    }
    if (_hooks.reloadLevel) _hooks.reloadLevel();
    Log::Info("watch", "reloaded " + list + "; the level starts again");
}

double App::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A window whose buffer swap waits for the display is paced by it; otherwise (offscreen, no vsync) frames
// are spaced to the cap, so the game does not spin a core and the GPU queue stays short.
void App::Pace() {
#ifdef __EMSCRIPTEN__
    return;  // the browser's frames pace the loop
#endif
    if (_options.fps <= 0 || (_window && _window->vsync())) return;
    double period = 1.0 / _options.fps, now = Now();
    if (_nextFrame > now) {
        std::this_thread::sleep_for(std::chrono::duration<double>(_nextFrame - now));
        now = Now();
    }
    // After a stall, start counting again rather than rush to catch up.
    _nextFrame = (_nextFrame < 0 || now - _nextFrame > period) ? now + period : _nextFrame + period;
}

nlohmann::json App::DumpState() {
    nlohmann::json j;
    j["frames"] = _framesRun;
    j["time"] = _engine ? _engine->time().time : 0.0;
    if (_hooks.fillDump) _hooks.fillDump(j);
    j["prefs"] = PlayerPrefs::ToJson();
    return j;
}

bool App::WriteDump(const std::string& path) {
    // Stored strings may hold any bytes (an edited save): they are written with replacement characters
    // rather than aborting the dump.
    std::string text = DumpJson(DumpState(), 2) + "\n";
    if (path == "-" || path == "/dev/stdout") {
        if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
            PLOG_ERROR("app", "cannot write the state dump to standard output");
            return false;
        }
        return true;
    }
    // The bytes reach the file only when the stream is flushed: a full disk shows there, not before.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (out.fail()) {
        PLOG_ERROR("app", "cannot write the state dump to " << path << " (" << std::strerror(errno) << ")");
        return false;
    }
    return true;
}

int App::Run() {
    std::string error;
    if (!Start(error)) {
        std::fprintf(stderr, "cockpit-rush: %s\n", error.c_str());
        return 2;
    }
    if (_options.autoplay > 0 || _options.validateLevels) {
        if (!_hooks.startBot) {
            std::fprintf(stderr, "cockpit-rush: this build has no bot for --autoplay or --validate-levels\n");
            Shutdown();
            return 2;
        }
        _driver = _hooks.startBot(*this);
    }
#ifdef __EMSCRIPTEN__
    RunInBrowser();
    return 0;
#else
    int code = 0;
    while (Frame(code)) {
    }
    return Finish(code ? code : _exitCode);
#endif
}

bool App::Frame(int& code) {
    if (_driver) {
        if (auto done = _driver()) {
            code = *done;
            return false;
        }
    } else if (shouldStop()) {
        code = 0;
        return false;
    }
    Step();
    return true;
}

int App::Finish(int code) {
    if (!_engine) return code;
    // The record ends where the session did: its replay quits at the same frame.
    if (_recorder) {
        Record("quit");
        _recorder->Close();
        _recorder.reset();
    }
    if (!_options.screenshot.empty()) {
        auto* renderer = _engine->FindSystem<Renderer>();
        if (!renderer || !renderer->Screenshot(_options.screenshot)) {
            std::fprintf(stderr, "cockpit-rush: could not write the screenshot %s\n",
                         _options.screenshot.c_str());
            code = code ? code : 1;
        }
    }
    _engine->ApplicationQuit();
    if (!_options.dumpState.empty() && !WriteDump(_options.dumpState)) code = code ? code : 1;
    if (_options.quickExit) {
        // The engine's objects go as ever (a captured mix is completed as its device closes) and the files
        // kept beyond them are closed as the process's own teardown would; the window, the driver and the
        // rest of that teardown are left to the system.
        CloseEngine();
        Outbox::CloseAll();
        PlayerPrefs::Close();
        std::fflush(nullptr);
        std::_Exit(code);
    }
    Shutdown();
    return code;
}

void App::CloseEngine() {
    if (!_engine) return;
    if (auto* renderer = _engine->FindSystem<Renderer>()) renderer->Detach();
    _engine.reset();
}

void App::Shutdown() {
    if (!_engine) return;
    CloseEngine();
    _window.reset();
    PlayerPrefs::Close();
}

}  // namespace platform
