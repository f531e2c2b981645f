// Cost of the UI per frame: a screen of 400 graphics (rows of buttons with labels under layout groups)
// laid out twice a frame, against a behaviour that walks the same tree of plain objects twice a frame
// reading every world position (the least any layout pass touches); and a tap routed through it.
#include <benchmark/benchmark.h>

#include <string>

#include "figures.h"
#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

using namespace platform;

namespace {
constexpr int kRows = 10, kPerRow = 20;  // 200 buttons, each with a label: 400 graphics

EngineSettings Screen() {
    EngineSettings s;
    s.screenWidth = 540;
    s.screenHeight = 1170;
    return s;
}

// A canvas of rows; with ui false the same tree of objects without UI components.
GameObject* BuildScreen(bool ui) {
    GameObject* root = ui ? CreateUIObject("Canvas") : GameObject::Create("Canvas");
    if (ui) root->AddComponent<Canvas>();
    for (int r = 0; r < kRows; ++r) {
        GameObject* row =
            ui ? CreateUIObject("row", root->transform()) : GameObject::Create("row", root->transform());
        if (ui) {
            auto* rt = row->GetComponent<RectTransform>();
            rt->SetAnchors({0, 1}, {1, 1});
            rt->SetSizeDelta({0, 120});
            rt->SetAnchoredPosition({0, -100.f - 130.f * float(r)});
            row->AddComponent<HorizontalLayoutGroup>()->childControlWidth = true;
        }
        for (int i = 0; i < kPerRow; ++i) {
            std::string name = "b" + std::to_string(r) + "_" + std::to_string(i);
            GameObject* b =
                ui ? CreateUIObject(name, row->transform()) : GameObject::Create(name, row->transform());
            GameObject* label =
                ui ? CreateUIObject("label", b->transform()) : GameObject::Create("label", b->transform());
            if (ui) {
                b->AddComponent<Image>();
                b->AddComponent<Button>();
                label->AddComponent<Text>()->SetText("42");
                label->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
            }
        }
    }
    return root;
}

void UiFrame(benchmark::State& state) {
    Engine engine(Screen());
    BuildScreen(true);
    engine.RunFrames(2);
    for (auto _ : state) engine.Frame(1.f / 60);
    state.SetItemsProcessed(state.iterations() * kRows * kPerRow * 2);
}

struct TreeWalk : Behaviour {
    Transform* root = nullptr;
    float sum = 0;
    void Walk(Transform* t) {
        sum += t->position().x;
        for (Transform* c : t->children()) Walk(c);
    }
    void Update() override {
        Walk(root);
        Walk(root);
    }
};

// The UI frame against the plain walk, each on an engine of its own, in alternating blocks.
void UiVsTreeWalk(benchmark::State& state) {
    Engine ui(Screen());
    BuildScreen(true);
    ui.RunFrames(2);
    Engine plain(Screen());
    auto* walk = GameObject::Create("walker")->AddComponent<TreeWalk>();
    walk->root = BuildScreen(false)->transform();
    plain.RunFrames(2);
    figures::Interleave(
        state, 20, [&] { ui.Frame(1.f / 60); }, [&] { plain.Frame(1.f / 60); });
    benchmark::DoNotOptimize(walk->sum);
}

// A tap on the last button: the press and the release each search the whole screen.
void Tap(benchmark::State& state) {
    Engine engine(Screen());
    BuildScreen(true);
    engine.RunFrames(2);
    UISystem& ui = engine.System<UISystem>();
    int clicks = 0;
    std::string last = "b" + std::to_string(kRows - 1) + "_" + std::to_string(kPerRow - 1);
    GameObject::Find(last)->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    glm::vec2 at = *ui.FindControl(last);
    Input& input = engine.System<Input>();
    for (auto _ : state) {
        input.Tap(at);
        input.OnPhase(Phase::Input, 0);
    }
    if (clicks != int(state.iterations())) state.SkipWithError("the taps did not click");
}
}  // namespace

BENCHMARK(UiFrame)->Name("metric/ui_frame_400_graphics/us")->Unit(benchmark::kMicrosecond);
BENCHMARK(UiVsTreeWalk)->Name("ratio/ui_frame_vs_tree_walk");
BENCHMARK(Tap)->Name("metric/ui_tap_400_graphics/us")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
