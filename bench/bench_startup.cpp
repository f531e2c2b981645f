// Cold start of the game: a fresh engine loads the main scene (assets read from disk, nothing cached) and
// runs frames until the state machine has entered Home.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "core/game.h"
#include "platform/core/core.h"
#include "platform/data/playerprefs.h"
#include "platform/data/prefab.h"
#include "platform/data/resources.h"

using namespace platform;
using namespace Varnholt;

static void ColdStartToHome(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / ("bench-startup-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    PlayerPrefs::Open(dir);
    Log::SetQuiet(true);
    int frames = 0;
    for (auto _ : state) {
        Resources::ResetRoots();  // empties the asset cache: every file is read and parsed again
        {
            Engine engine;
            LoadScene("Scenes/Main");
            frames = 0;
            while (!(VHBehaviour::GAME && VHBehaviour::GAME->state() == Game::States::Home) && frames < 10) {
                engine.Frame(1.f / 60);
                ++frames;
            }
        }
    }
    Log::SetQuiet(false);
    if (frames >= 10) state.SkipWithError("the game never reached Home");
    PlayerPrefs::Close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(ColdStartToHome)->Name("metric/cold_start_ms/ms")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
