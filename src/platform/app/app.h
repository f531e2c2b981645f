#pragma once
// App: the player loop around the engine: command line, preferences, script replay, state dump, exit code.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/app/script.h"
#include "platform/core/engine.h"
#include "platform/data/json_fwd.h"
#include "platform/input/pointer.h"

namespace platform {

struct AppOptions {
    bool headless = false;
    int frames = -1;  // -1: until quit (headless without a script or bot: a default length)
    float dt = 1.f / 60.f;
    uint64_t seed = 0;
    std::string dataDir;  // empty: the user's data folder
    std::string config;
    std::string script;
    int autoplay = 0;
    bool validateLevels = false;
    std::string bot = "panel";  // how the bot plays: walk (the pilot only), panel or human (a person's model)
    std::string screenshot;
    std::string dumpState;
    std::string logCategories;
    std::string audioOut;
    bool offline = false;  // the reachability check answers "offline" (QA)
    std::string gamesApi;  // the games API's base address, ending in "/v"; empty: the configuration's
    std::string assets;    // the assets folder; empty: beside the program (or the build tree's)
    std::vector<std::string> prefs;  // KEY=int:V | KEY=float:V | KEY=string:V
    // Not on the command line: a headless run that still opens its offscreen window, so window-system
    // events (touch, focus, a phone's lifecycle) can be fed to it.
    bool offscreenWindow = false;
    // Not on the command line: once the run's files are written and the engine with every object in it is
    // gone, Run ends the process without closing the window and the graphics driver or running the
    // process's own teardown: the system frees all of that at once.
    bool quickExit = false;
    std::string ads;  // the simulated ad service: fill=F,latency=S,fail=KIND
    int fps = 60;     // windowed runs without vsync: frames a second at most; 0: no cap
    // Insets in pixels kept clear of the interface, as a notch would take them: "TOP,BOTTOM,LEFT,RIGHT".
    std::string safeArea;
    std::string record;  // write the session's inputs to this file, as a script --script replays
    bool watch = false;  // reload a map or prefab file that changes on disk, rebuilding the level
};

// A preference for testers: with it at 1, a desktop session keeps its record in the data folder.
inline constexpr const char* kRecordLastSessionKey = "RECORD_LAST_SESSION";
inline constexpr const char* kLastSessionFile = "last-session.txt";

// Parses the command line. Returns 0 to go on, -1 when the help or `versionLine` (-v, --version) was
// shown (exit 0), or an exit code for a bad argument with one clear line written to `error`.
int ParseCommandLine(int argc, char** argv, AppOptions& out, std::string& error,
                     const std::string& versionLine = {});

// "--safe-area TOP,BOTTOM,LEFT,RIGHT": four whole numbers of pixels, none below 0. False with a reason.
bool ParseSafeArea(const std::string& text, SafeArea& out, std::string& error);

// A "--pref" entry: KEY=int:V | KEY=float:V | KEY=string:V. False with a reason on a malformed entry.
struct PrefAssignment {
    std::string key;
    enum class Type { Int, Float, String } type = Type::Int;
    int i = 0;
    float f = 0;
    std::string s;
};
bool ParsePrefAssignment(const std::string& text, PrefAssignment& out, std::string& error);

// Something that drives the game one decision before each frame of the app loop: it answers nothing while
// it goes on and the process exit code once it is done. The loop, not the driver, runs the frames, so the
// same driver plays in a loop of our own and in a browser's frames.
using FrameDriver = std::function<std::optional<int>()>;

// What the game plugs into the loop; the engine layer never sees game types.
struct AppHooks {
    std::function<void()> loadScene;                // builds the game's scene
    std::function<std::string()> stateName;         // current game state name, for "on STATE" lines
    std::function<void(nlohmann::json&)> fillDump;  // adds the game's fields to a state dump
    // The driver of the game when --autoplay or --validate-levels is set.
    std::function<FrameDriver(class App&)> startBot;
    std::string version;                      // what a record says it was made with
    std::function<std::string()> checkpoint;  // one line of the game's state a replay must reach again
    std::function<void()> reloadLevel;        // rebuilds the current level at its start (--watch)
};

class Window;

class App {
  public:
    App(AppOptions options, AppHooks hooks);
    ~App();

    // Runs to the end; returns the process exit code (with quickExit, ends the process with it instead). In a
    // browser it returns 0 once the game has started and the browser's frames run it from then on (the App
    // must outlive the call); the end is written to the console and the exit code handed to the page.
    int Run();
    // Run in parts, for a caller that drives the frames itself: Start opens everything and loads the scene
    // (false with one clear line in `error`); Finish takes the screenshot, quits, writes the dump and
    // closes, returning `code` or 1 when one of those failed.
    bool Start(std::string& error);
    int Finish(int code);
    Window* window() { return _window.get(); }
    // 1 once a replay has left its recording (the first checkpoint that differs), else 0.
    int exitCode() const { return _exitCode; }

    // One turn of the loop: the driver's decision (or, without one, the end of the run) and the frame;
    // false once the run is over, with its exit code in `code`.
    bool Frame(int& code);

    Engine& engine() { return *_engine; }
    const AppOptions& options() const { return _options; }
    // One frame of the app loop: script events, window events, then the engine frame unless the app is in
    // the background (paused), where the game stands still until it resumes.
    void Step();
    bool shouldStop() const;
    nlohmann::json DumpState();
    bool WriteDump(const std::string& path);
    // Runs a script event now (the bot and scripts share this path).
    void Fire(const ScriptEvent& ev);

  private:
    glm::vec2 ToScreen(const ScriptEvent& ev) const;
    void StartRecording();
    void Record(const std::string& event);
    void RecordPointer(const char* kind, const PointerEvent& e);
    void CheckReplayHeader(const ScriptHeader& header);
    void Checkpoint(int frame);
    void PollWatch();
    static double Now();  // seconds on the steady clock
    void Pace();
    void CloseEngine();  // the engine and every object in it, the renderer first
    void Shutdown();
#ifdef __EMSCRIPTEN__
    void RunInBrowser();  // app_web.cpp
#endif

    AppOptions _options;
    AppHooks _hooks;
    std::unique_ptr<Engine> _engine;
    std::unique_ptr<Window> _window;
    std::unique_ptr<ScriptPlayer> _script;
    FrameDriver _driver;
    ScriptHeader _scriptHeader;
    std::unique_ptr<class Recorder> _recorder;
    std::vector<std::string> _recordPrefs;  // the preferences the session started from
    uint32_t _recordedDt = 0;               // bits of the last frame time written to the record
    int _recordedWidth = 0, _recordedHeight = 0;
    float _replayDt = 0;  // a recorded session's frame time, replayed
    int _exitCode = 0;
    std::map<std::string, int64_t> _watched;  // content file -> its modification time
    double _nextWatch = 0;
    int _framesRun = 0;
    bool _stop = false;
    double _lastTicks = -1;  // windowed runs: real time of the previous frame
    bool _backFromBackground = false;
    double _clock = 0;       // seconds of app loop, the background included (the script's clock)
    double _nextFrame = -1;  // windowed runs with a frame cap: when the next frame may start
};

}  // namespace platform
