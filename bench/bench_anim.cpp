// Cost of effects and animators per frame: particle systems in a headless frame (nobody reads the
// particles) against the same frame with a renderer collecting them, and a crowd of walking animators.
#include <benchmark/benchmark.h>

#include <vector>

#include "figures.h"
#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"
#include "platform/core/core.h"
#include "platform/data/json.h"

using namespace platform;

namespace {
// The 20x500 in the benchmark's name comes from this count and the emission settings below: 20
// systems of 500 live particles make 10,000 per engine. Change either and the name no longer fits.
constexpr int kSystems = 20;

void MakeEffects() {
    for (int i = 0; i < kSystems; ++i) {
        auto* p = GameObject::Create("fx")->AddComponent<ParticleSystem>();
        p->rateOverTime = 250;  // 500 live particles each with a 2 s lifetime
        p->startLifetime = 2;
        p->gravityModifier = 1;
        // The cap is twice the steady 500, so it does not cut emission short and the rate and
        // lifetime alone set the load.
        p->maxParticles = 1000;
    }
}

void ParticlesHeadless(benchmark::State& state) {
    Engine engine;
    MakeEffects();
    // Untimed warm-up. The count grows until the first particles reach the end of their 2 s life;
    // timing from an empty start would mix in cheaper frames.
    engine.RunFrames(180);
    for (auto _ : state) engine.Frame(1.f / 60);
}

// The two frames in alternating blocks, each on an engine of its own.
void ParticlesHeadlessVsDrawn(benchmark::State& state) {
    Engine headless;
    MakeEffects();
    headless.RunFrames(180);
    // MakeEffects takes no engine, so each call directly follows the construction of the engine it
    // is meant to fill. Keep that order when moving these lines.
    Engine drawn;
    MakeEffects();
    drawn.RunFrames(180);
    std::vector<ParticleVertex> out;
    figures::Interleave(
        state, 20, [&] { headless.Frame(1.f / 60); },
        [&] {
            drawn.Frame(1.f / 60);
            // Without the clear, vertices of earlier frames would pile up and the count reported
            // below would be wrong. The vector keeps its capacity, so later frames rarely
            // allocate.
            out.clear();
            drawn.System<ParticleSystems>().CollectParticles(out);
            benchmark::DoNotOptimize(out.data());
        });
    // The vector is cleared before collecting, not after, so it still holds the last drawn frame
    // here.
    state.counters["particles"] = double(out.size());
}

std::shared_ptr<AnimatorController> WalkController() {
    // One looping 1 s clip lifts L by 1 and tilts R by 20 degrees, with Step events at 0.25 and
    // 0.75 s. A hundred walkers thus raise about 200 events a second.
    Json j = Json::parse(R"({
        "parameters": [{"name": "Walk", "type": "bool", "default": true}],
        "clips": [{"name": "Walk", "length": 1, "loop": true,
                   "curves": [{"path": "L", "property": "position",
                               "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 1, 0]},
                                        {"time": 1, "value": [0, 0, 0]}]},
                              {"path": "R", "property": "rotation",
                               "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [20, 0, 0]},
                                        {"time": 1, "value": [0, 0, 0]}]}],
                   "events": [{"time": 0.25, "function": "Step"}, {"time": 0.75, "function": "Step"}]}],
        "states": [{"name": "Walk", "clip": "Walk"}]
    })");
    return AnimatorController::FromJson(j, "bench");
}

void Animators100(benchmark::State& state) {
    Engine engine;
    auto controller = WalkController();
    for (int i = 0; i < 100; ++i) {
        auto* go = GameObject::Create("walker");
        // These child names must match the curve paths L and R in the clip, or the curves have
        // nothing to move.
        GameObject::Create("L", go->transform());
        GameObject::Create("R", go->transform());
        auto* b = go->AddComponent<Behaviour>();
        // The handler is empty, so the events add their dispatch to the frame but no work of their
        // own.
        b->BindMethod("Step", [] {});
        go->AddComponent<Animator>()->SetController(controller);
    }
    engine.RunFrames(2);
    for (auto _ : state) engine.Frame(1.f / 60);
}
}  // namespace

BENCHMARK(ParticlesHeadless)
    ->Name("metric/particles_headless_frame_20x500/us")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ParticlesHeadlessVsDrawn)->Name("ratio/particles_headless_vs_drawn");
BENCHMARK(Animators100)->Name("metric/animators_frame_100/us")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
