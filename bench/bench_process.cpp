// The game as a user runs it, in whole processes: the cold start to the first frame, headless and in a
// window, the windowed start against a bare SDL + GLES window process, and the memory a windowed run holds
// after many frames. Windows are real X windows when a display is there (scripts/bench starts Xvfb), else
// SDL's offscreen surfaces; each windowed figure's label says which.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "figures.h"

namespace {

constexpr int kStarts = 10;

struct DataDir {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("bench-process-" + std::to_string(getpid()));
    DataDir() { std::filesystem::create_directories(path); }
    ~DataDir() { std::filesystem::remove_all(path); }
};

std::vector<std::string> Game(const DataDir& data, std::vector<std::string> args) {
    args.insert(args.begin(), {figures::GameBinary(), "--data-dir", data.path.string()});
    return args;
}

// Windows go to the display when there is one (multisampled, swapped, as a player gets them).
const char* UseWindowDriver() {
    const char* display = getenv("DISPLAY");
    if (display && *display) {
        unsetenv("SDL_VIDEODRIVER");
        return "x11";
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return "offscreen";
}

// The median wall time of kStarts runs to the end of their first frame; the first run (which fills the
// preferences file and the page cache) is not counted. Wall time moves with the machine's load, so it is
// reported for information only.
void ColdStart(benchmark::State& state, bool headless) {
    state.SetLabel(headless ? "headless" : UseWindowDriver());
    DataDir data;
    std::vector<std::string> args = Game(data, {"--frames", "1"});
    if (headless) args.push_back("--headless");
    std::vector<double> ms;
    for (auto _ : state) {
        if (!figures::RunProcess(args).ok) return state.SkipWithError("the game did not start");
        for (int i = 0; i < kStarts; ++i) {
            figures::ProcessRun run = figures::RunProcess(args);
            if (!run.ok) return state.SkipWithError("the game did not start");
            ms.push_back(run.wallMs);
        }
    }
    state.counters["value"] = figures::Median(ms);
}
BENCHMARK_CAPTURE(ColdStart, headless, true)
    ->Name("info/cold_start_headless_ms/ms")
    ->Iterations(1)
    ->Repetitions(1);
BENCHMARK_CAPTURE(ColdStart, window, false)
    ->Name("info/cold_start_window_ms/ms")
    ->Iterations(1)
    ->Repetitions(1);

// The CPU time (every thread of the process, the driver's included) of a windowed start to the end of the
// first frame, against a process that opens the same window and context, clears once and swaps; the two
// alternate, kStarts each, and the medians are compared.
void ColdStartVsBare(benchmark::State& state) {
    state.SetLabel(UseWindowDriver());
    DataDir data;
    std::vector<std::string> game = Game(data, {"--frames", "1"});
    std::vector<std::string> bare = {BARE_WINDOW_BINARY};
    std::vector<double> gameMs, bareMs;
    for (auto _ : state) {
        if (!figures::RunProcess(game).ok) return state.SkipWithError("the game did not start");
        if (!figures::RunProcess(bare).ok) return state.SkipWithError("the bare window did not open");
        for (int i = 0; i < kStarts; ++i) {
            figures::ProcessRun g = figures::RunProcess(game), b = figures::RunProcess(bare);
            if (!g.ok || !b.ok) return state.SkipWithError("a start failed");
            gameMs.push_back(g.cpuMs);
            bareMs.push_back(b.cpuMs);
        }
    }
    state.counters["value"] = figures::Median(gameMs) / figures::Median(bareMs);
    state.counters["game_cpu_ms"] = figures::Median(gameMs);
    state.counters["bare_cpu_ms"] = figures::Median(bareMs);
}
BENCHMARK(ColdStartVsBare)->Name("ratio/cold_start_window_vs_bare")->Iterations(1)->Repetitions(1);

// Peak resident memory of windowed runs of 300 and 3000 frames with no frame cap: whatever the renderer
// and the driver queue must be bounded, however fast frames come.
double WindowRssMb(int frames) {
    DataDir data;
    figures::ProcessRun run =
        figures::RunProcess(Game(data, {"--frames", std::to_string(frames), "--fps", "0"}));
    return run.ok ? run.maxRssMb : -1;
}

double& Rss3000() {
    UseWindowDriver();
    static double mb = WindowRssMb(3000);
    return mb;
}

void WindowRss3000(benchmark::State& state) {
    state.SetLabel(UseWindowDriver());
    for (auto _ : state) benchmark::DoNotOptimize(Rss3000());
    if (Rss3000() < 0) return state.SkipWithError("the windowed run failed");
    state.counters["value"] = Rss3000();
}
BENCHMARK(WindowRss3000)->Name("metric/window_rss_mb_after_3000_frames/MB")->Iterations(1)->Repetitions(1);

void WindowRssGrowth(benchmark::State& state) {
    state.SetLabel(UseWindowDriver());
    double short_ = 0;
    for (auto _ : state) short_ = WindowRssMb(300);
    if (short_ <= 0 || Rss3000() < 0) return state.SkipWithError("the windowed run failed");
    state.counters["value"] = Rss3000() / short_;
}
BENCHMARK(WindowRssGrowth)->Name("ratio/window_rss_3000_vs_300")->Iterations(1)->Repetitions(1);

}  // namespace

BENCHMARK_MAIN();
