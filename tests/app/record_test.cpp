// A session recorded from the window's own events (a mouse drag, keys, the background) replays headless
// to the same state; a replay says when its maps or version differ and stops where it leaves the
// recording; --watch brings an edited map into the running game and keeps the level when an edit breaks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "app/gameapp.h"
#include "core/registry_reset.h"
#include "flow/game.h"
#include "levels/map.h"
#include "platform/app/app.h"
#include "platform/core/core.h"
#include "platform/core/log.h"
#include "platform/data/json.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Reads in binary so the text compares byte for byte and can be edited or cut at an exact offset.
// A file that can't be opened gives an empty string: the record checks then fail, and the JSON
// parse throws.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder name carries the process id and the test's name, so tests running side by side don't
// share files. The log capture starts in SetUp, before a test launches its app, so messages from
// the launch itself are counted too.
struct RecordTest : ::testing::Test {
    fs::path dir;
    std::unique_ptr<LogCapture> log;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("record-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        log = std::make_unique<LogCapture>();
    }
    void TearDown() override {
        log.reset();
        fs::remove_all(dir);
    }
    // The registry is reset before the App is built because a test launches several apps in one
    // process. A failed Start is reported but the app is still returned; the caller owns it and
    // calls Finish when it wants the record or dump on disk.
    std::unique_ptr<App> Launch(AppOptions o) {
        game_test::ResetGameRegistry();
        auto app = std::make_unique<App>(o, Varnholt::GameAppHooks(o));
        std::string error;
        EXPECT_TRUE(app->Start(error)) << error;
        return app;
    }
    // Sixty steps make a second, rounded to the nearest: 0.3f * 60 gives 18 steps, where
    // truncation could lose one to float error. It ends early once the app asks to stop, so fewer
    // steps than asked for may run.
    static void Seconds(App& app, float s) {
        for (int i = 0, n = int(std::lround(s * 60)); i < n && !app.shouldStop(); ++i) app.Step();
    }
    // The dump without what the wall clock writes.
    static nlohmann::json Dumped(const fs::path& file) {
        auto j = nlohmann::json::parse(Slurp(file));
        // Erasing invalidates the iterator, so the loop goes on from what erase returns, and steps
        // with std::next when the key stays.
        for (auto it = j["prefs"].begin(); it != j["prefs"].end();)
            it = it.key().find("TIMESTAMP") != std::string::npos ? j["prefs"].erase(it) : std::next(it);
        return j;
    }
    // A copy of every asset the game loads, to edit.
    fs::path CopyAssets() {
        // The generated assets are copied second with overwriting on, so where both folders hold
        // the same path the generated file wins.
        fs::path to = dir / "assets";
        for (const char* from : {COCKPIT_SOURCE_ASSETS, COCKPIT_GENERATED_ASSETS})
            fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return to;
    }
};

// The zeroed event leaves the device id at 0, which is not SDL_TOUCH_MOUSEID, so this counts as a
// real mouse and not as the echo of a touch. Motion and button share a union, hence the branch:
// just the member that belongs to the type may be filled.
void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}
// Just the keycode is set; scancode, modifiers and repeat stay zero, so whatever reads the event
// has to go by keysym.sym.
void PushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}
void PushWindow(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}

// Plays through the window's event path: PLAY, a drag of the mouse, a held arrow key, a trip to the
// background, then play until a crash or the end of 12 s.
void PlaySession(App& app) {
    RecordTest::Seconds(app, 0.3f);
    ScriptEvent play;
    play.kind = ScriptEvent::Kind::Click;
    play.arg = "bPlay";
    app.Fire(play);
    RecordTest::Seconds(app, 1.5f);
    PushMouse(SDL_MOUSEBUTTONDOWN, 270, 800);
    // One motion per frame. The last, at i = 12, lands on 270 + 96 = 366 and 800 - 24 = 776, the
    // point where the button is released below, so the release adds no jump of its own.
    for (int i = 1; i <= 12; ++i) {
        PushMouse(SDL_MOUSEMOTION, 270 + 8 * i, 800 - 2 * i);
        app.Step();
    }
    RecordTest::Seconds(app, 0.7f);
    PushMouse(SDL_MOUSEBUTTONUP, 366, 776);
    RecordTest::Seconds(app, 1);
    PushKey(SDL_KEYDOWN, SDLK_LEFT);
    RecordTest::Seconds(app, 0.6f);
    PushKey(SDL_KEYUP, SDLK_LEFT);
    RecordTest::Seconds(app, 1);
    // The app is still stepped while paused, 120 frames here, so the replay has to put both the
    // pause and the resume on the right frames to end in the same state.
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    RecordTest::Seconds(app, 2);
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    RecordTest::Seconds(app, 5);
}

}  // namespace

TEST_F(RecordTest, AWindowSessionReplaysHeadlessToTheSameState) {
    AppOptions o;
    o.headless = true;
    o.offscreenWindow = true;
    o.seed = 5;
    // A frame limit far beyond the session, so the run ends where the test calls Finish.
    o.frames = 1 << 30;
    o.dataDir = (dir / "played").string();
    o.record = (dir / "session.txt").string();
    o.dumpState = (dir / "played.json").string();
    {
        auto app = Launch(o);
        ASSERT_NE(app->window(), nullptr);
        PlaySession(*app);
        app->Finish(0);
    }
    std::string record = Slurp(dir / "session.txt");
    // The leading newlines and spaces tie each word to a line start or a field, so "seed 5" can't
    // match inside something else. No quit is sent by the session, yet the record must hold one.
    for (const char* expected : {"\nversion ", "\nseed 5\n", "\nscreen 540 1170\n", "\nasset Maps/Map0.json ",
                                 " down ", " move ", " up ", " keydown Left\n", " keyup Left\n", " pause\n",
                                 " resume\n", " click bPlay\n", " check Playing level 1 ", " quit\n"})
        EXPECT_NE(record.find(expected), std::string::npos) << "the record lacks '" << expected << "'";

    // No seed, window or frame count is given here: a record is itself a script, and what the
    // replay needs of these has to come from it. The separate data folder keeps the played run's
    // saves out of the replay.
    AppOptions r;
    r.headless = true;
    r.dataDir = (dir / "replayed").string();
    r.script = o.record;
    r.dumpState = (dir / "replayed.json").string();
    auto replay = Launch(r);
    EXPECT_EQ(replay->window(), nullptr);
    while (!replay->shouldStop()) replay->Step();
    EXPECT_EQ(replay->exitCode(), 0);
    replay->Finish(0);
    auto played = Dumped(dir / "played.json"), replayed = Dumped(dir / "replayed.json");
    // Guards the comparison below: two dumps taken without a level would also be equal.
    EXPECT_NE(played["map"], "");
    EXPECT_EQ(replayed, played);
    EXPECT_EQ(log->Count("replay:", LogLevel::Warning), 0) << "nothing differs from the recording";
}

// A record from a script, then replays of it edited: the maps changed, the version changed, and a
// checkpoint that no longer holds.
TEST_F(RecordTest, AReplaySaysWhatDiffersAndStopsAtTheFirstFrameThatDoes) {
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the launch reads it.
    std::ofstream(dir / "script.txt") << "at 0.3 click bPlay\nat 1.5 down 624 1000\nat 1.6 move 900 1000\n"
                                         "at 2.5 up 900 1000\nat 4 quit\n";
    AppOptions o;
    o.headless = true;
    o.seed = 2;
    o.dataDir = (dir / "played").string();
    o.script = (dir / "script.txt").string();
    o.record = (dir / "session.txt").string();
    {
        auto app = Launch(o);
        app->Run();
    }
    const std::string record = Slurp(dir / "session.txt");
    // check[0] keeps the matched text as recorded, so the last case can replace exactly that.
    // Frames count from 0: frame 179 is the 180th step, the end of the third second.
    std::smatch check;
    ASSERT_TRUE(
        std::regex_search(record, check, std::regex("frame 179 check Playing (level 1 map )([-0-9.]+)")));

    // An empty "from" means no edit, and an empty "line" means no message is looked for. The
    // version and asset edits put characters in front of the recorded value, so they differ from
    // it whatever it is.
    struct Case {
        const char* name;
        std::string from, to;  // an edit of the record
        const char* line;      // what the replay says
        int exitCode;
    } cases[] = {
        {"as recorded", "", "", "", 0},
        {"another version", "\nversion ", "\nversion 0.0.0-", "replay: recorded with version 0.0.0-", 0},
        {"a changed map", "\nasset Maps/Map1.json ", "\nasset Maps/Map1.json 0",
         "replay: the map and prefab files differ from the recording: Maps/Map1.json", 0},
        {"a checkpoint that differs", check[0].str(), "frame 179 check Playing level 1 map 99",
         "the replay diverged at frame 179", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string edited = record;
        if (!c.from.empty()) {
            auto at = edited.find(c.from);
            // Without this an edit that no longer matches the record's format would replay the
            // unedited text.
            ASSERT_NE(at, std::string::npos);
            edited.replace(at, c.from.size(), c.to);
        }
        std::ofstream(dir / "edited.txt") << edited;
        // The recording began on an empty data folder, so each replay must too; saves left by the
        // case before could change the run. The log is cleared for the same reason, as the counts
        // below are per case.
        fs::remove_all(dir / "replayed");
        log->Clear();
        AppOptions r;
        r.headless = true;
        r.dataDir = (dir / "replayed").string();
        r.script = (dir / "edited.txt").string();
        auto replay = Launch(r);
        int frames = 0;
        while (!replay->shouldStop()) {
            replay->Step();
            ++frames;
        }
        EXPECT_EQ(replay->exitCode(), c.exitCode);
        if (*c.line) {
            EXPECT_EQ(log->Count(c.line), 1) << "one line says so";
        }
        if (c.exitCode) {
            EXPECT_EQ(frames, 180) << "it stops at the frame that differs";
        }
        replay->Finish(0);
    }
}

TEST_F(RecordTest, WatchLoadsAnEditedMapIntoTheGameAndKeepsTheLevelWhenAnEditBreaks) {
    fs::path assets = CopyAssets();
    AppOptions o;
    o.headless = true;
    o.seed = 1;
    o.frames = 1 << 30;
    o.watch = true;
    o.assets = assets.string();
    o.dataDir = (dir / "data").string();
    auto app = Launch(o);
    // Looks the game up at each call, so no pointer is kept across the rebuild that the edited map
    // causes.
    auto game = [] { return Varnholt::Game::Current(); };
    // The z is local to the map, so it stays put while the map itself moves towards the mecha. -1
    // means no child is named like a win zone.
    auto winZoneZ = [&] {
        for (Transform* c : game()->map()->transform()->children())
            if (c->gameObject()->name().find("WinZone") != std::string::npos) return c->localPosition().z;
        return -1.f;
    };
    ScriptEvent play;
    play.kind = ScriptEvent::Kind::Click;
    play.arg = "bPlay";
    Seconds(*app, 0.3f);
    app->Fire(play);
    Seconds(*app, 3);
    ASSERT_EQ(Varnholt::Game::StateName(game()->state()), std::string("Playing"));
    fs::path map = assets / "Maps" / "Map0.json";
    auto edited = nlohmann::json::parse(Slurp(map));
    // Points into the parsed document, so the edit through it below shows up in the dumped text.
    nlohmann::json* zone = nullptr;
    for (auto& child : edited["children"])
        if (child.value("prefab", "") == "Prefabs/WinZone") zone = &child;
    ASSERT_TRUE(zone) << "Map0 ends at a win zone";
    const float was = (*zone)["position"][2].get<float>(), moved = was - 130;
    ASSERT_FLOAT_EQ(winZoneZ(), was);
    // The map's z falls as the level advances. The value is kept so that a rebuild shows as a jump
    // back up: without one, another second of play would take z lower still.
    const float travelled = game()->map()->transform()->position().z;
    ASSERT_LT(travelled, -5.f) << "the level came towards the mecha";

    (*zone)["position"][2] = moved;
    const std::string text = edited.dump(2);
    std::ofstream(map, std::ios::trunc) << text;
    Seconds(*app, 1);
    EXPECT_EQ(log->Count("reloaded Maps/Map0.json"), 1);
    EXPECT_FLOAT_EQ(winZoneZ(), moved) << "the level was rebuilt with the edited map";
    EXPECT_EQ(Varnholt::Game::StateName(game()->state()), std::string("Playing"));
    EXPECT_GT(game()->map()->transform()->position().z, travelled + 3) << "from its start again";

    // Held as a Ref and not a raw pointer, since it is tested after the broken edit, when the
    // level might have been destroyed.
    Ref<GameObject> running = game()->map()->gameObject();
    // Half the text can't parse, because the outermost brace is closed by the last character.
    std::ofstream(map, std::ios::trunc) << text.substr(0, text.size() / 2);
    Seconds(*app, 1);
    EXPECT_EQ(log->Count("Maps/Map0.json does not parse", LogLevel::Warning), 1);
    EXPECT_EQ(log->Count("line ", LogLevel::Warning), 1) << "the line names where the text broke";
    EXPECT_TRUE(running) << "the running level is kept";
    EXPECT_FLOAT_EQ(winZoneZ(), moved);
    app->Finish(0);
}
