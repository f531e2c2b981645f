// Cost of tweens per frame: 500 endless position tweens against a behaviour that moves 500 transforms by
// hand along the same curve, each on its own phase.
#include <benchmark/benchmark.h>

#include <vector>

#include "figures.h"
#include "platform/core/core.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_system.h"

using namespace platform;

namespace {
constexpr int kCount = 500;

struct ByHand : Behaviour {
    std::vector<Transform*> targets;
    double t = 0;
    void Update() override {
        // Each target on its own phase, as independent hand-written animations would be.
        t += Time::deltaTime();
        for (size_t i = 0; i < targets.size(); ++i) {
            double p = t + 0.001 * double(i);
            float f = float(p - std::floor(p));
            targets[i]->SetPosition({float(i), 5 * Evaluate(Ease::OutQuad, f), 0});
        }
    }
};

void TweenFrame(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < kCount; ++i) {
        auto* t = GameObject::Create("t")->transform();
        Tween::Move(t, {float(i), 5, 0}, 1).SetLoops(-1, LoopType::Yoyo);
    }
    engine.RunFrames(2);
    for (auto _ : state) engine.Frame(1.f / 60);
    state.SetItemsProcessed(state.iterations() * kCount);
}

// The tweens against the hand-written mover, each on an engine of its own, in alternating blocks.
void TweenVsByHand(benchmark::State& state) {
    Engine tweens;
    for (int i = 0; i < kCount; ++i) {
        auto* t = GameObject::Create("t")->transform();
        Tween::Move(t, {float(i), 5, 0}, 1).SetLoops(-1, LoopType::Yoyo);
    }
    tweens.RunFrames(2);
    Engine byHand;
    auto* mover = GameObject::Create("mover")->AddComponent<ByHand>();
    for (int i = 0; i < kCount; ++i) mover->targets.push_back(GameObject::Create("t")->transform());
    byHand.RunFrames(2);
    figures::Interleave(
        state, 50, [&] { tweens.Frame(1.f / 60); }, [&] { byHand.Frame(1.f / 60); });
}

// Creating and finishing short tweens: the pool recycles its slots.
void CreateAndFinish(benchmark::State& state) {
    Engine engine;
    auto* t = GameObject::Create("t")->transform();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) Tween::Scale(t, 2, 0.01f).OnComplete([] {});
        engine.Frame(1.f / 60);
    }
}
}  // namespace

BENCHMARK(TweenFrame)->Name("metric/tween_frame_500/us")->Unit(benchmark::kMicrosecond);
BENCHMARK(TweenVsByHand)->Name("ratio/tween_frame_vs_by_hand_500");
BENCHMARK(CreateAndFinish)->Name("metric/tween_create_finish_100/us")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
