// Rendering cost of a busy offscreen frame at the game's resolution (the game's own frames and their draw
// calls are in bench_game_render).
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/core.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/meshrenderer.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"

namespace {

using namespace platform;

// 500 cubes in rows before a camera tilted down like the game's, under a HUD of 50 images.
struct Scene {
    // The window is constructed from the engine, so the engine has to stay declared first.
    Engine engine;
    Window window{engine};
    Renderer* renderer = nullptr;

    // Returns false as soon as the window or the renderer fails, before any object is created;
    // TheScene then drops the whole scene.
    bool Build() {
        WindowSettings s;
        s.headless = true;
        if (!window.Open(s)) return false;
        renderer = &engine.System<Renderer>();
        if (!renderer->Attach(window)) return false;
        GameObject* cam = GameObject::Create("Camera");
        cam->transform()->SetPosition({0, 12, -14});
        // From a height of 12, a 30 degree tilt brings the centre of the view to the ground about
        // 20.8 units ahead, near z = 6.8, among the front rows.
        cam->transform()->SetEulerAngles({30, 0, 0});
        cam->AddComponent<Camera>();
        GameObject* sun = GameObject::Create("Sun");
        sun->transform()->SetEulerAngles({50, -30, 0});
        sun->AddComponent<Light>();
        for (int i = 0; i < 500; ++i) {
            GameObject* go = GameObject::Create("Cube");
            // Integer division makes 25 rows of 20: cube 0 is at x = -10, z = 0 and cube 499 at x
            // = 9, z = 36.
            go->transform()->SetPosition({float(i % 20) - 10.f, 0, float(i / 20) * 1.5f});
            go->transform()->SetEulerAngles({0, float(i * 7 % 90), 0});
            auto* r = go->AddComponent<MeshRenderer>();
            r->SetColor(Color::HSVToRGB(float(i % 12) / 12.f, 0.7f, 0.9f));
        }
        GameObject* canvas = CreateUIObject("Canvas");
        canvas->AddComponent<Canvas>();
        for (int i = 0; i < 50; ++i) {
            GameObject* go = CreateUIObject("iCell", canvas->transform());
            auto* rt = go->GetComponent<RectTransform>();
            rt->SetAnchors({0, 0}, {0, 0});
            rt->SetSizeDelta({110, 110});
            // Cells of 110 at a pitch of 120 leave gaps of 10, so the images do not overlap. The
            // last one, i = 49, is at (1160, 2480).
            rt->SetAnchoredPosition({80.f + float(i % 10) * 120.f, 2000.f + float(i / 10) * 120.f});
            auto* image = go->AddComponent<Image>();
            image->color = Color::HSVToRGB(float(i % 7) / 7.f, 0.5f, 1.f, 0.8f);
            // Every third image, 17 of the 50, is partly filled, so the HUD mixes two image types.
            if (i % 3 == 0) {
                image->type = Image::Type::Filled;
                image->SetFillAmount(0.6f);
            }
        }
        // The first frame is drawn here so that its one-time setup is not part of the measured
        // loop.
        engine.Frame(1.f / 60.f);
        renderer->Finish();
        return true;
    }
};

// Built once for both figures; null when this machine has no GLES 3 context.
Scene* TheScene() {
    // The result is kept even when it is null, so a failed build is not tried again when the
    // benchmark function is called with another iteration count.
    static std::unique_ptr<Scene> scene = [] {
        auto s = std::make_unique<Scene>();
        if (!s->Build()) s.reset();
        return s;
    }();
    return scene.get();
}

void RenderFrame(benchmark::State& state) {
    // Set before TheScene, so that building the scene is quiet too.
    Log::SetQuiet(true);
    Scene* s = TheScene();
    if (!s) return state.SkipWithError("no GLES 3 context");
    for (auto _ : state) {
        s->engine.Frame(1.f / 60.f);
        // Finish is inside the loop so that its cost is charged to the frame that caused it.
        s->renderer->Finish();
    }
}
// Wall time is used because CPU time would miss whatever the thread spends blocked while a frame
// completes.
BENCHMARK(RenderFrame)->Name("metric/render_frame_ms/ms")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
