// The whole game in the app loop with its offscreen window, fed the window system's own events (as SDL
// delivers them from a desktop or a phone): going to the background and back, quitting, running short of
// memory, and touch with more than one finger. Each must leave the game where a script's pause, resume
// and quit leave it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/gameapp.h"
#include "core/registry_reset.h"
#include "pilot/player.h"
#include "platform/app/app.h"
#include "platform/audio/audiosystem.h"
#include "platform/core/core.h"
#include "platform/data/json.h"
#include "platform/data/playerprefs.h"
#include "platform/input/input.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// One launch of the game on a fresh data folder, driven frame by frame.
struct GameRun {
    fs::path dir;
    std::unique_ptr<App> app;

    explicit GameRun(const std::string& name) {
        dir = fs::temp_directory_path() / ("lifecycle-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        game_test::ResetGameRegistry();
        AppOptions o;
        o.headless = true;
        o.offscreenWindow = true;
        o.seed = 1;
        o.frames = 1 << 30;  // the test decides when the run ends
        o.dataDir = (dir / "data").string();
        app = std::make_unique<App>(o, Varnholt::GameAppHooks(o));
        std::string error;
        EXPECT_TRUE(app->Start(error)) << error;
        EXPECT_NE(app->window(), nullptr);
    }
    ~GameRun() {
        app.reset();
        fs::remove_all(dir);
    }
    void Step() { app->Step(); }
    void Seconds(float s) {
        for (int i = 0, n = int(std::lround(s * 60)); i < n && !app->shouldStop(); ++i) app->Step();
    }
    void Script(ScriptEvent::Kind kind, const std::string& arg = "") {
        ScriptEvent ev;
        ev.kind = kind;
        ev.arg = arg;
        app->Fire(ev);
    }
    void Play() {
        Seconds(0.2f);
        Script(ScriptEvent::Kind::Click, "bPlay");
        Seconds(1);
        ASSERT_EQ(State()["state"], "Playing");
    }
    // The game's state as a dump shows it, less the app loop's own frame count and the launch's
    // wall-clock stamp.
    nlohmann::json State() {
        auto j = app->DumpState();
        j.erase("frames");
        j["prefs"].erase("TIMESTAMP1");
        return j;
    }
    // What the data folder holds once the app has closed, less the launch's wall-clock stamp.
    nlohmann::json Saved() {
        app->Finish(0);
        PlayerPrefs::Open(dir / "data");
        auto j = PlayerPrefs::ToJson();
        PlayerPrefs::Close();
        j.erase("TIMESTAMP1");
        return j;
    }
};

void Push(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}
void PushWindow(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}
void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
}
void PushTouchMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = SDL_TOUCH_MOUSEID;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = SDL_TOUCH_MOUSEID;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

// Where the walking pilot stands, in the world.
glm::vec3 PilotAt() {
    return Varnholt::VHBehaviour::PLAYER->character->transform()->position();
}

struct BackgroundCase {
    const char* name;
    std::function<void(GameRun&)> leave, back;
};

const BackgroundCase kBackgroundCases[] = {
    {"script", [](GameRun& r) { r.Script(ScriptEvent::Kind::Pause); },
     [](GameRun& r) { r.Script(ScriptEvent::Kind::Resume); }},
    {"phone", [](GameRun&) { Push(SDL_APP_WILLENTERBACKGROUND), Push(SDL_APP_DIDENTERBACKGROUND); },
     [](GameRun&) { Push(SDL_APP_WILLENTERFOREGROUND), Push(SDL_APP_DIDENTERFOREGROUND); }},
    {"focus", [](GameRun&) { PushWindow(SDL_WINDOWEVENT_FOCUS_LOST); },
     [](GameRun&) { PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED); }},
    {"minimise", [](GameRun&) { PushWindow(SDL_WINDOWEVENT_MINIMIZED); },
     [](GameRun&) { PushWindow(SDL_WINDOWEVENT_RESTORED); }},
};

}  // namespace

TEST(Lifecycle, ThirtySecondsInTheBackgroundChangeNothingAndPlayGoesOnFromThere) {
    nlohmann::json scriptAfter, scriptSaved;
    for (const auto& c : kBackgroundCases) {
        SCOPED_TRACE(c.name);
        GameRun run(c.name);
        run.Play();
        auto before = run.State();
        c.leave(run);
        run.Seconds(30);
        EXPECT_TRUE(run.app->engine().isPaused());
        EXPECT_EQ(run.State(), before) << "the game moved in the background";
        c.back(run);
        run.Seconds(1);
        EXPECT_FALSE(run.app->engine().isPaused());
        auto after = run.State();
        EXPECT_EQ(after["state"], "Playing");
        // Resumed where it stopped: one second of play later, not thirty-one.
        EXPECT_NEAR(after["time"].get<double>(), before["time"].get<double>() + 1, 0.05);
        auto saved = run.Saved();
        if (std::string(c.name) == "script") {
            scriptAfter = after;
            scriptSaved = saved;
        } else {
            // The same state and the same saves as the script's pause and resume.
            EXPECT_EQ(after, scriptAfter);
            EXPECT_EQ(saved, scriptSaved);
        }
    }
}

// A phone's trip to the background stops the sound device itself, not only the voices, and the way back
// starts it again before play goes on (a real device here: OpenAL's null driver, which nobody hears).
TEST(Lifecycle, TheSoundDeviceStopsInTheBackgroundAndRunsAgainOnReturn) {
    GameRun run("device");
    auto& audio = run.app->engine().System<AudioSystem>();
    audio.UseDevice();
    ASSERT_EQ(audio.output(), AudioSystem::Output::Device);
    run.Play();
    EXPECT_FALSE(audio.devicePaused());
    Push(SDL_APP_WILLENTERBACKGROUND), Push(SDL_APP_DIDENTERBACKGROUND);
    run.Seconds(1);
    EXPECT_TRUE(audio.paused());
    EXPECT_TRUE(audio.devicePaused());
    Push(SDL_APP_WILLENTERFOREGROUND), Push(SDL_APP_DIDENTERFOREGROUND);
    run.Seconds(1);
    EXPECT_FALSE(audio.devicePaused());
    EXPECT_FALSE(audio.paused());
    EXPECT_EQ(run.State()["state"], "Playing");
}

TEST(Lifecycle, EveryWayOfQuittingEndsTheRunAndSavesTheSame) {
    struct Case {
        const char* name;
        std::function<void(GameRun&)> quit;
    } cases[] = {
        {"script", [](GameRun& r) { r.Script(ScriptEvent::Kind::Quit); }},
        {"terminating", [](GameRun&) { Push(SDL_APP_TERMINATING); }},
        {"close", [](GameRun&) { PushWindow(SDL_WINDOWEVENT_CLOSE); }},
        {"quit", [](GameRun&) { Push(SDL_QUIT); }},
    };
    nlohmann::json scriptState, scriptSaved;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun run(c.name);
        run.Play();
        c.quit(run);
        run.Step();
        EXPECT_TRUE(run.app->shouldStop());
        EXPECT_TRUE(run.app->engine().isQuitting()) << "the behaviours did not hear of the quit";
        auto state = run.State();
        auto saved = run.Saved();
        if (std::string(c.name) == "script") {
            scriptState = state;
            scriptSaved = saved;
        } else {
            EXPECT_EQ(state, scriptState);
            EXPECT_EQ(saved, scriptSaved);
        }
    }
}

TEST(Lifecycle, LowMemoryReleasesCachesAndTheLevelPlaysOn) {
    GameRun run("lowmemory");
    run.Play();
    LogCapture log;
    Push(SDL_APP_LOWMEMORY);
    run.Seconds(2);
    EXPECT_EQ(log.Count("low memory:", LogLevel::Warning), 1);
    auto state = run.State();
    EXPECT_EQ(state["state"], "Playing");
    EXPECT_FALSE(run.app->engine().isPaused());
}

TEST(Touch, ASecondFingerDoesNotDisturbTheFirstFingersJoystick) {
    // The first finger lands mid-screen and drags right: the pilot walks right. The same drag with a
    // second finger wandering the other way (and SDL's mouse echo of the touches, which the window drops:
    // see its own tests) must walk the pilot exactly as far.
    auto walk = [](bool disturb) {
        GameRun run(disturb ? "two-fingers" : "one-finger");
        run.Play();
        PushFinger(SDL_FINGERDOWN, 11, 0.5f, 0.55f);
        if (disturb) PushTouchMouse(SDL_MOUSEBUTTONDOWN, 270, 640);
        run.Step();
        PushFinger(SDL_FINGERMOTION, 11, 0.6f, 0.55f);
        if (disturb) {
            PushTouchMouse(SDL_MOUSEMOTION, 320, 640);
            PushFinger(SDL_FINGERDOWN, 12, 0.3f, 0.4f);
        }
        run.Step();
        for (int i = 0; i < 60; ++i) {
            if (disturb) PushFinger(SDL_FINGERMOTION, 12, 0.3f - 0.004f * float(i), 0.4f + 0.004f * float(i));
            run.Step();
        }
        if (disturb) PushFinger(SDL_FINGERUP, 12, 0.1f, 0.6f);
        run.Seconds(0.5f);
        glm::vec3 p = PilotAt();
        PushFinger(SDL_FINGERUP, 11, 0.6f, 0.55f);
        if (disturb) PushTouchMouse(SDL_MOUSEBUTTONUP, 320, 640);
        run.Step();
        return p;
    };
    glm::vec3 start;
    {
        GameRun run("still");
        run.Play();
        start = PilotAt();
    }
    glm::vec3 one = walk(false);
    glm::vec3 two = walk(true);
    EXPECT_GT(std::fabs(one.x - start.x), 0.3f) << "the drag did not walk the pilot";
    EXPECT_EQ(one, two);
}

TEST(Touch, AFingerHeldIntoTheBackgroundIsLetGoOnTheWayBack) {
    GameRun run("held");
    run.Play();
    PushFinger(SDL_FINGERDOWN, 5, 0.5f, 0.55f);
    run.Step();
    PushFinger(SDL_FINGERMOTION, 5, 0.6f, 0.55f);
    run.Seconds(0.3f);
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    run.Seconds(5);
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    run.Seconds(0.5f);
    // The lift happened elsewhere: the pilot stands still instead of walking on an absent finger.
    glm::vec3 a = PilotAt();
    run.Seconds(0.5f);
    glm::vec3 b = PilotAt();
    EXPECT_LT(glm::length(b - a), 1e-3f);
    EXPECT_EQ(run.app->engine().System<Input>().heldPointerCount(), 0u);
}
