// Draw calls of real game frames (Home with its menus, Playing with the HUD and the busiest of all maps)
// drawn into an offscreen window as a desktop run draws them, the cost of such a Playing frame, and the
// main thread's own share of it: the CPU time of the frame's draw submission.
#include <benchmark/benchmark.h>

#include <vector>

#include "figures.h"
#include "level.h"

using namespace platform;
using namespace Varnholt;

namespace {

benchlevel::Level& TheLevel() {
    static benchlevel::Level level(Resources::Load<Prefab>(benchlevel::BusiestMap()), true);
    return level;
}

void DrawCallsHome(benchmark::State& state) {
    benchlevel::Level& level = TheLevel();
    if (!level.window) return state.SkipWithError("no GLES 3 context");
    level.game()->SetState(Game::States::Home);
    // Untimed frames after the change of state let the menus appear before anything is counted.
    level.engine->RunFrames(30, benchlevel::kDt);
    for (auto _ : state) level.engine->Frame(benchlevel::kDt);
    const RenderStats& stats = level.engine->System<Renderer>().stats();
    // An empty screen would report a very low draw count and look like a gain, so it is turned
    // into an error.
    if (stats.uiElements == 0) return state.SkipWithError("the Home frame drew no menu");
    state.counters["value"] = stats.drawCalls;
    state.counters["ui"] = stats.uiElements;
}
BENCHMARK(DrawCallsHome)->Name("metric/draw_calls_home/count")->Iterations(3)->Repetitions(1);

void PlayingFrames(benchmark::State& state, bool count) {
    benchlevel::Level& level = TheLevel();
    if (!level.window) return state.SkipWithError("no GLES 3 context");
    if (!level.playing()) level.Restart();
    Renderer& renderer = level.engine->System<Renderer>();
    RenderStats worst;
    for (auto _ : state) {
        level.Frame();
        renderer.Finish();
        if (renderer.stats().drawCalls > worst.drawCalls) worst = renderer.stats();
        if (!level.playing()) {
            state.PauseTiming();
            level.Restart();
            state.ResumeTiming();
        }
    }
    if (worst.instances == 0 || worst.uiElements == 0)
        return state.SkipWithError("the frame drew no level or HUD");
    if (count) {
        state.counters["value"] = worst.drawCalls;  // the busiest frame seen
        state.counters["ui"] = worst.uiElements;
        state.counters["meshes"] = worst.instances;
    }
}
BENCHMARK_CAPTURE(PlayingFrames, count, true)
    ->Name("metric/draw_calls_play/count")
    ->Iterations(300)
    ->Repetitions(1);
// The renderer's own clock (this thread's CPU from the frame's first GL call to its flush), median over
// Playing frames with the bot steering.
void RenderMainThread(benchmark::State& state) {
    benchlevel::Level& level = TheLevel();
    if (!level.window) return state.SkipWithError("no GLES 3 context");
    state.SetLabel(benchlevel::BusiestMap());
    if (!level.playing()) level.Restart();
    Renderer& renderer = level.engine->System<Renderer>();
    std::vector<double> ms, meshes, triangles;
    for (auto _ : state) {
        level.Frame();
        ms.push_back(renderer.stats().cpuMs);
        meshes.push_back(renderer.stats().instances);
        triangles.push_back(renderer.stats().triangles);
        if (!level.playing()) level.Restart();
    }
    state.counters["value"] = figures::Median(ms);
    state.counters["meshes"] = figures::Median(meshes);
    state.counters["triangles"] = figures::Median(triangles);
}
BENCHMARK(RenderMainThread)->Name("metric/render_main_thread_ms/ms")->Iterations(300);

BENCHMARK_CAPTURE(PlayingFrames, time, false)
    ->Name("metric/render_frame_play_ms/ms")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
