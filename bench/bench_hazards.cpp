// The worst frame while ten walls break at once: a shockwave over two rows of five walls frees, flings
// and shatters them all in one call, then every piece flies, falls and shrinks away (the frames after it).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>

#include "flow/game.h"
#include "hazards/walls.h"
#include "levels/map.h"
#include "levels/resourcesmanager.h"
#include "pilot/mecha.h"
#include "pilot/player.h"
#include "platform/core/core.h"
#include "platform/data/playerprefs.h"
#include "platform/data/prefab.h"

using namespace platform;
using namespace Varnholt;

namespace {

constexpr float kDt = 0.02f;  // one fixed step a frame
constexpr int kAfter = 120;   // frames watched after the break: the pieces' whole 2 s life and more
constexpr float kSettle = 3;  // seconds the game runs at Home before the first level

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// A level with two rows of five walls just ahead of the mecha, inside its footstep shockwave's box.
std::string WallsMap() {
    std::ostringstream s;
    s << R"({"name": "Walls", "components": [{"type": "Map", "mecha": {"asset": "Prefabs/Mecha"}, "speedMecha": 4}],
             "children": [{"name": "Ground", "layer": 10, "position": [0, -0.25, 100], "scale": [60, 0.5, 300],
                           "components": [{"type": "BoxCollider"}]})";
    for (float z : {14.f, 26.f})
        for (float x : {-16.f, -8.f, 0.f, 8.f, 16.f})
            s << R"(, {"prefab": "Prefabs/Wall", "position": [)" << x << ", 6.5, " << z << "]}";
    s << "]}";
    return s.str();
}

struct Level {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench-hazards-" + std::to_string(getpid()));
    std::unique_ptr<Engine> engine;
    PrefabRef map = Prefab::ParseText(WallsMap(), "walls map");

    Level() {
        PlayerPrefs::Open(dir);
        engine = std::make_unique<Engine>();
        Random::InitState(1);
        LoadScene("Scenes/Main");
        // The start's own work (the ad service's first loads and their events) is over before the first
        // wall breaks: it has nothing to do with the walls and would land in the first burst's window.
        engine->RunFrames(int(kSettle / kDt), kDt);
    }
    ~Level() {
        engine.reset();
        PlayerPrefs::Close();
        std::filesystem::remove_all(dir);
    }
    Game* game() const { return Game::Current(); }
    // A fresh copy of the level, playing.
    void Restart() {
        VHBehaviour::RESOURCESMANAGER->SetMapLast(map);
        for (int i = 0; i < 5 && (!game() || game()->state() == Game::States::None); ++i) engine->Frame(kDt);
        if (game()->state() == Game::States::Home)
            game()->Reset();
        else
            game()->SetState(Game::States::Home);
        engine->RunFrames(3, kDt);
        game()->SetState(Game::States::Playing);
        engine->RunFrames(5, kDt);
    }
};

void WallBurst(benchmark::State& state) {
    Level level;
    double worst = 0;
    int broken = 0;
    for (auto _ : state) {
        state.PauseTiming();
        level.Restart();
        Mecha* mecha = VHBehaviour::PLAYER->mecha();
        state.ResumeTiming();
        double t0 = ThreadCpuMs();
        mecha->Shockwave({0, 7.5f, 20}, {12.5f, 7.5f, 20});
        level.engine->Frame(kDt);
        worst = std::max(worst, ThreadCpuMs() - t0);
        for (int i = 0; i < kAfter; ++i) {
            double f0 = ThreadCpuMs();
            level.engine->Frame(kDt);
            worst = std::max(worst, ThreadCpuMs() - f0);
        }
        state.PauseTiming();
        broken = 0;
        for (BreakableWall* w : level.game()->map()->GetComponentsInChildren<BreakableWall>(true))
            broken += w->destroyed();
        state.ResumeTiming();
    }
    if (broken != 10) state.SkipWithError("the shockwave did not break the ten walls");
    state.counters["value"] = worst;
}

}  // namespace

BENCHMARK(WallBurst)->Name("metric/wall_burst_frame_ms/ms")->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
