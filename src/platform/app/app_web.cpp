// The app loop in a browser: the page's frames drive it (requestAnimationFrame through Emscripten's main
// loop), the saves' folder is kept in IndexedDB, and the page's visibility is the app's background.
//
// The saves: web/index.html mounts IndexedDB's file system on the data folder and reads it back before the
// game starts. SQLite writes into that folder in memory as it does on a disk; what reaches IndexedDB is what
// is written back, which happens at the end of every frame in which a file of the folder changed, and at
// once when the page is hidden. So a value written is kept across visits once the frame it was written in
// has ended; a tab or browser that dies inside that frame loses it. Two tabs of the game each keep their own
// copy, and the last one written back wins.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "platform/app/app.h"
#include "platform/core/log.h"
#include "platform/data/json.h"
#include "platform/data/playerprefs.h"
#include "platform/render/renderer.h"
#include "platform/ui/uisystem.h"
#include "platform/window/window.h"

namespace platform {
namespace {

App* g_app = nullptr;
std::string g_state;  // the last state dump handed to the page

// clang-format off
EM_JS(void, web_store_saves, (), { if (Module.cockpitStoreSaves) Module.cockpitStoreSaves(); });
EM_JS(void, web_first_frame, (), { if (Module.cockpitFirstFrame) Module.cockpitFirstFrame(); });
EM_JS(void, web_ended, (int code), { if (Module.cockpitEnded) Module.cockpitEnded(code); });
// clang-format on

// The data folder's files as last written back: (modification time, size) by name.
using Snapshot = std::map<std::string, std::pair<long long, uintmax_t>>;
Snapshot g_saved;

Snapshot TakeSnapshot() {
    Snapshot s;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(PlayerPrefs::dataDir(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code e2;
        auto time = it->last_write_time(e2).time_since_epoch().count();
        s[it->path().filename().string()] = {(long long)time,
                                             it->is_regular_file(e2) ? it->file_size(e2) : 0};
    }
    return s;
}

// Writes the folder back to IndexedDB when something in it changed (or when asked to, `always`).
void StoreSaves(bool always) {
    Snapshot now = TakeSnapshot();
    if (!always && now == g_saved) return;
    g_saved = std::move(now);
    web_store_saves();
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    // No frames run while the page is hidden, so its events are taken now: the window turns the change into
    // the app's background or return (the session is posted on the way out), and the saves are written
    // back before the browser may drop the page.
    if (g_app && g_app->window()) g_app->window()->PumpEvents(0);
    if (e->hidden) StoreSaves(true);
    return EM_FALSE;
}

}  // namespace

void App::RunInBrowser() {
    g_app = this;
    g_saved = TakeSnapshot();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibility);
    emscripten_set_main_loop(
        [] {
            App& app = *g_app;
            static bool drawn = false;
            int code = 0;
            bool going = true;
            auto* renderer = app._engine->FindSystem<Renderer>();
            if (app._options.headless) {
                // A fixed step (the bot, a replay) goes faster than the screen: frames for about 12 ms of
                // each of the browser's, the last one drawn; the game is the same whatever the pace.
                double start = emscripten_get_now();
                for (;;) {
                    bool last = emscripten_get_now() - start > 12;
                    if (renderer) renderer->SetDrawEveryFrame(last);
                    going = app.Frame(code);
                    if (!going || last) break;
                }
            } else {
                going = app.Frame(code);
            }
            if (!drawn && renderer && going) {
                drawn = true;
                web_first_frame();
            }
            StoreSaves(false);
            if (going) return;
            emscripten_cancel_main_loop();
            code = app.Finish(code);
            StoreSaves(true);
            std::fflush(stdout);
            web_ended(code);
        },
        0, false);
}

}  // namespace platform

// The game's state as the --dump-state file has it, for the page (and its tests).
extern "C" EMSCRIPTEN_KEEPALIVE const char* cockpit_state_json() {
    if (!platform::g_app || !platform::g_app->window()) return "{}";
    platform::g_state = platform::DumpJson(platform::g_app->DumpState(), -1);
    return platform::g_state.c_str();
}

// Where the active control named `name` is (a button's object name, "bPlay"), for the page's tests to
// touch it: its centre in the canvas's pixels, y up, as "[x, y]"; "null" when no such control is up.
extern "C" EMSCRIPTEN_KEEPALIVE const char* cockpit_control_at(const char* name) {
    platform::g_state = "null";
    if (!platform::g_app || !platform::g_app->window() || !name) return platform::g_state.c_str();
    if (auto* ui = platform::g_app->engine().FindSystem<platform::UISystem>())
        if (auto at = ui->FindControl(name))
            platform::g_state = "[" + std::to_string(at->x) + ", " + std::to_string(at->y) + "]";
    return platform::g_state.c_str();
}
#endif
