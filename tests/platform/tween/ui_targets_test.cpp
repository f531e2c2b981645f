// The real controls and renderers as tween targets: images, texts, sliders, rect transforms, meshes.
#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/render/meshrenderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

using namespace platform;

namespace {
// The engine is declared before the canvas because members are initialized in declaration order,
// so it exists when the canvas object is created. Frames steps in sixtieths of a second: a
// duration in seconds times 60 is its frame count.
struct UiTargets : ::testing::Test {
    Engine engine;
    GameObject* canvas = CreateUIObject("Canvas");
    void SetUp() override { canvas->AddComponent<Canvas>(); }
    GameObject* Ui(const char* name) { return CreateUIObject(name, canvas->transform()); }
    void Frames(int n) { engine.RunFrames(n, 1.f / 60); }
};
}  // namespace

TEST_F(UiTargets, AFillTweenPastOneEndsAtExactlyOne) {
    // A skill share that takes the stored progress from 0.75 to 1.2: the image clamps, the fill ends full.
    auto* fill = Ui("iFill")->AddComponent<Image>();
    fill->type = Image::Type::Filled;
    fill->SetFillAmount(0.75f);
    // -1 lies outside the 0 to 1 fill range, so it can only mean that the callback has not run.
    float atCompletion = -1;
    Tween::FillAmount(fill, 1.2f, 1.5f).OnComplete([&] { atCompletion = fill->fillAmount(); });
    Frames(15);
    EXPECT_GT(fill->fillAmount(), 0.75f);
    EXPECT_LT(fill->fillAmount(), 1.f);
    Frames(74);
    // 1.5 s is 90 frames: after 15 + 74 = 89 the callback is still due, and the next frame must
    // run it with the fill already at its end.
    EXPECT_EQ(atCompletion, -1.f);
    Frames(1);
    EXPECT_EQ(atCompletion, 1.f);
}

TEST_F(UiTargets, FadesColoursValuesAndShakesReachTheControls) {
    auto* image = Ui("bNoThanks")->AddComponent<Image>();
    image->color = {0.2f, 0.4f, 0.6f, 1};
    auto* text = Ui("tCoin")->AddComponent<Text>();
    auto* slider = Ui("slider")->AddComponent<Slider>();
    int changes = 0;
    slider->onValueChanged.AddListener([&](float) { ++changes; });
    auto* rect = Ui("rectHP")->GetComponent<RectTransform>();
    rect->SetAnchoredPosition({40, -20});
    auto* mesh = GameObject::Create("mecha")->AddComponent<MeshRenderer>();

    Tween::Fade(image, 0, 0.5f).SetEase(Ease::Linear);
    Tween::ColorTo(text, Color{1, 0, 0, 1}, 0.5f);
    Tween::Value(slider, 1, 0.5f);
    Tween::ShakeAnchorPos(rect, 0.1f, 30, 10, 90, false, true);
    Tween::ColorTo(mesh, Color{0, 1, 0, 1}, 0.5f);
    // Three frames are half of the 0.1 s shake, so the rect must be off its place. The next 30
    // outlast the 0.5 s tweens.
    Frames(3);
    EXPECT_NE(rect->anchoredPosition(), glm::vec2(40, -20));
    Frames(30);
    EXPECT_EQ(image->color, (Color{0.2f, 0.4f, 0.6f, 0}));
    EXPECT_EQ(text->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(slider->value(), 1.f);
    // The slider reports steps along the way, not just the final value.
    EXPECT_GT(changes, 1);
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(40, -20));
    EXPECT_EQ(mesh->color(), (Color{0, 1, 0, 1}));
}
