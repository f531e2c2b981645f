#pragma once
// A headless engine with one screen-space canvas, and helpers to build controls and press the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"

namespace uitest {
using namespace platform;

inline EngineSettings Screen(int w, int h) {
    EngineSettings s;
    s.screenWidth = w;
    s.screenHeight = h;
    return s;
}

struct UiFixture : ::testing::Test {
    // Half the reference resolution: one canvas unit is half a pixel, so unit mix-ups show.
    Engine engine{Screen(624, 1344)};
    Input& input = engine.System<Input>();
    UISystem& ui = engine.System<UISystem>();
    GameObject* canvasObject = CreateUIObject("Canvas");
    Canvas* canvas = canvasObject->AddComponent<Canvas>();

    // A control of `size` canvas units centred at `center` (canvas units from the bottom-left corner).
    GameObject* Place(const std::string& name, glm::vec2 center, glm::vec2 size,
                      Transform* parent = nullptr) {
        GameObject* go = CreateUIObject(name, parent ? parent : canvasObject->transform());
        auto* rt = go->GetComponent<RectTransform>();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(center);
        return go;
    }
    Button* AddButton(const std::string& name, glm::vec2 center, glm::vec2 size = {200, 100}) {
        GameObject* go = Place(name, center, size);
        go->AddComponent<Image>();
        return go->AddComponent<Button>();
    }
    // Screen pixels of a point in canvas units (the canvas scale is 0.5 here).
    glm::vec2 Px(glm::vec2 units) const { return units * canvas->scaleFactor(); }
    void Frame() { engine.Frame(1.f / 60.f); }
    void Tap(glm::vec2 units, int id = 1) {
        input.Tap(Px(units), id);
        Frame();
    }
};

// Counts what a pan recognizer published.
struct PanProbe {
    std::shared_ptr<PanGestureRecognizer> pan = std::make_shared<PanGestureRecognizer>();
    int began = 0, updates = 0;
    PanProbe() {
        pan->minimumTravel = 0;
        pan->onStateUpdated.AddListener([this](PanGestureRecognizer& p) {
            ++updates;
            if (p.state() == GestureState::Began) ++began;
        });
        GestureHost::Global().Add(pan);
    }
};

}  // namespace uitest
