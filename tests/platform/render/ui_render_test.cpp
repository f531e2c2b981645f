// The canvas drawn over the cameras' views: images with sprites and fills, texts, disabled controls,
// order and batching.
#include <filesystem>

#include <unistd.h>

#include "platform/data/resources.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui.h"
#include "render_fixture.h"

namespace platform::test {
namespace {

class UiRenderTest : public RenderTest {
  protected:
    static constexpr int kW = 270, kH = 480;
    UiRenderTest() : RenderTest(kW, kH) {}

    void SetUp() override {
        RenderTest::SetUp();
        MakeCamera();  // a blue background
        canvasObject = CreateUIObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }

    // A UI object covering the screen pixels [min, min + size) (y up), under the canvas or `parent`.
    GameObject* Place(const char* name, glm::vec2 min, glm::vec2 size, Transform* parent = nullptr) {
        GameObject* go = CreateUIObject(name, parent ? parent : canvasObject->transform());
        auto* rt = go->GetComponent<RectTransform>();
        float k = canvas->scaleFactor();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta(size / k);
        rt->SetAnchoredPosition(min / k);
        return go;
    }
    Image* MakeImage(const char* name, glm::vec2 min, glm::vec2 size, Color c) {
        auto* image = Place(name, min, size)->AddComponent<Image>();
        image->color = c;
        return image;
    }
    // How many pixels of the screen rect [min, min + size) pass `test`.
    template <class F>
    static int Count(const Frame& f, glm::ivec2 min, glm::ivec2 size, F test) {
        int n = 0;
        for (int y = min.y; y < min.y + size.y; ++y)
            for (int x = min.x; x < min.x + size.x; ++x) n += test(f.AtScreen(float(x), float(y)));
        return n;
    }

    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(UiRenderTest, ImagesCoverTheirRectsOverTheScene) {
    MakeMesh(PrimitiveType::Cube, {0, 0, 3}, {0, 1, 0, 1});
    MakeImage("iBox", {40, 100}, {100, 60}, {1, 0, 0, 1});
    Frame f = Render();
    EXPECT_EQ(Count(f, {40, 100}, {100, 60}, IsRed), 100 * 60);
    EXPECT_TRUE(IsBlue(f.AtScreen(38, 130)));
    EXPECT_TRUE(IsBlue(f.AtScreen(141, 130)));
    EXPECT_TRUE(IsBlue(f.AtScreen(90, 98)));
    Rgba centre = f.Centre();  // the cube is still seen where no image lies
    EXPECT_TRUE(centre.g > 150 && centre.r < 60);
    EXPECT_EQ(renderer->stats().uiElements, 1);
}

TEST_F(UiRenderTest, FilledImagesShowTheirPart) {
    Image* image = MakeImage("iFill", {60, 140}, {160, 160}, {1, 0, 0, 1});
    image->type = Image::Type::Filled;
    struct Case {
        Image::FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        glm::vec2 inside, outside;  // fractions of the rect that must and must not be covered
    };
    using M = Image::FillMethod;
    const Case cases[] = {
        {M::Horizontal, Image::OriginLeft, true, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {M::Horizontal, Image::OriginRight, true, 0.5f, {0.75f, 0.5f}, {0.25f, 0.5f}},
        {M::Vertical, Image::OriginBottom, true, 0.3f, {0.5f, 0.15f}, {0.5f, 0.45f}},
        {M::Vertical, Image::OriginTop, true, 0.3f, {0.5f, 0.85f}, {0.5f, 0.55f}},
        // From the bottom, clockwise on screen: first the lower left quarter.
        {M::Radial360, 0, true, 0.25f, {0.25f, 0.25f}, {0.75f, 0.25f}},
        {M::Radial360, 0, false, 0.25f, {0.75f, 0.25f}, {0.25f, 0.25f}},
        {M::Radial360, 2, true, 0.5f, {0.75f, 0.5f}, {0.25f, 0.5f}},  // from the top: the right half
        {M::Radial360, 1, true, 0.125f, {0.9f, 0.4f}, {0.9f, 0.6f}},  // from the right: down to a corner
        {M::Radial360, 3, true, 0.75f, {0.75f, 0.25f}, {0.25f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.method) << " origin " << c.origin << " amount " << c.amount);
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillClockwise = c.clockwise;
        image->SetFillAmount(c.amount);
        Frame f = Render();
        EXPECT_TRUE(IsRed(f.AtScreen(60 + 160 * c.inside.x, 140 + 160 * c.inside.y)));
        EXPECT_TRUE(IsBlue(f.AtScreen(60 + 160 * c.outside.x, 140 + 160 * c.outside.y)));
        // The covered area is the fill amount of the rect.
        EXPECT_NEAR(Count(f, {60, 140}, {160, 160}, IsRed) / (160.f * 160.f), c.amount, 0.02f);
    }
    image->SetFillAmount(0);
    EXPECT_EQ(Count(Render(), {60, 140}, {160, 160}, IsRed), 0);
    image->SetFillAmount(1);
    EXPECT_EQ(Count(Render(), {60, 140}, {160, 160}, IsRed), 160 * 160);
}

TEST_F(UiRenderTest, SpritesShowUprightTintedAndFitted) {
    auto root = std::filesystem::temp_directory_path() / ("ui_render_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Sprites");
    // 2 x 2: red, green on the top row; blue, white below.
    ASSERT_TRUE(WritePng((root / "Sprites" / "Quads.png").string(), 2, 2,
                         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}));
    Resources::SetRoots({root});
    Image* image = MakeImage("iQuads", {40, 100}, {200, 100}, {1, 1, 1, 1});
    image->sprite = "Sprites/Quads";
    Frame f = Render();
    Rgba topLeft = f.AtScreen(90, 175), topRight = f.AtScreen(190, 175);
    Rgba bottomLeft = f.AtScreen(90, 125), bottomRight = f.AtScreen(190, 125);
    EXPECT_TRUE(topLeft.r > 200 && topLeft.g < 60 && topLeft.b < 60);
    EXPECT_TRUE(topRight.g > 200 && topRight.r < 60);
    EXPECT_TRUE(bottomLeft.b > 200 && bottomLeft.r < 60 && bottomLeft.g < 60);
    EXPECT_TRUE(bottomRight.r > 200 && bottomRight.g > 200 && bottomRight.b > 200);

    image->color = {0.5f, 0.5f, 0.5f, 1};
    EXPECT_NEAR(Render().AtScreen(190, 125).g, 128, 3);

    // Kept square in its 200 x 100 rect, from its pivot at the lower left: 100 x 100.
    image->color = {1, 1, 1, 1};
    image->preserveAspect = true;
    f = Render();
    EXPECT_TRUE(IsBlue(f.AtScreen(190, 150)));
    EXPECT_FALSE(IsBlue(f.AtScreen(120, 150)));

    // A sprite name with no file: one line, then a plain rect of the image's colour.
    LogCapture log;
    Image* missing = MakeImage("iMissing", {40, 300}, {50, 50}, {1, 0, 0, 1});
    missing->sprite = "Sprites/Nope";
    Render();
    f = Render();
    EXPECT_EQ(log.Count("no sprite 'Sprites/Nope'", LogLevel::Warning), 1);
    EXPECT_TRUE(IsRed(f.AtScreen(65, 325)));
    Resources::ResetRoots();
    std::filesystem::remove_all(root);
}

// Nine-slice: a 120 x 120 sprite whose 40-pixel corners are red, edges green and middle white.
TEST_F(UiRenderTest, SlicedImagesKeepTheirCornersAndStretchTheMiddle) {
    auto root = std::filesystem::temp_directory_path() / ("ui_sliced_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Sprites");
    std::vector<uint8_t> px;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            int edges = (x < 40 || x >= 80) + (y < 40 || y >= 80);
            Rgba c = edges == 2   ? Rgba{255, 0, 0, 255}
                     : edges == 1 ? Rgba{0, 255, 0, 255}
                                  : Rgba{255, 255, 255, 255};
            for (int v : {c.r, c.g, c.b, c.a}) px.push_back(uint8_t(v));
        }
    ASSERT_TRUE(WritePng((root / "Sprites" / "Frame.png").string(), 120, 120, px));
    Resources::SetRoots({root});
    float k = canvas->scaleFactor();
    auto isGreen = [](Rgba c) { return c.g > 200 && c.r < 60 && c.b < 60; };
    auto isWhite = [](Rgba c) { return c.r > 200 && c.g > 200 && c.b > 200; };

    Image* image = MakeImage("iFrame", {20, 100}, {230, 120}, {1, 1, 1, 1});
    image->sprite = "Sprites/Frame";
    image->type = Image::Type::Sliced;
    image->border = {40, 40, 40, 40};
    Frame f = Render();
    float c = 40 * k;  // a corner's side on screen
    for (glm::vec2 at : {glm::vec2(20 + c / 2, 100 + c / 2), glm::vec2(250 - c / 2, 220 - c / 2)})
        EXPECT_TRUE(IsRed(f.AtScreen(at.x, at.y))) << at.x << "," << at.y;
    // Just past a corner along the bottom the edge begins (stretched whole, a corner reaches a third in).
    EXPECT_TRUE(isGreen(f.AtScreen(20 + c + 3, 100 + c / 2)));
    EXPECT_TRUE(isGreen(f.AtScreen(20 + c / 2, 160)));
    EXPECT_TRUE(isWhite(f.AtScreen(135, 160)));
    EXPECT_TRUE(isWhite(f.AtScreen(20 + c + 3, 100 + c + 3)));

    Resources::ResetRoots();
    std::filesystem::remove_all(root);
}

TEST_F(UiRenderTest, TextDrawsGlyphsInsideItsRect) {
    auto* text = Place("tTitle", {30, 200}, {210, 80})->AddComponent<Text>();
    text->color = {1, 1, 1, 1};
    text->fontSize = 120;  // canvas units: about 21 pixels on this screen
    text->SetText("Level 12");
    auto bright = [](Rgba c) { return c.r > 128 && c.g > 128; };
    Frame f = Render();
    int inside = Count(f, {30, 200}, {210, 80}, bright);
    EXPECT_GT(inside, 150);
    EXPECT_EQ(Count(f, {0, 0}, {kW, 200}, bright), 0);
    EXPECT_EQ(Count(f, {0, 280}, {kW, kH - 280}, bright), 0);
    EXPECT_EQ(Count(f, {0, 200}, {30, 80}, bright), 0);
    // Upper left by default: the ink starts at the left, in the upper half.
    EXPECT_GT(Count(f, {30, 240}, {105, 40}, bright), inside / 2);

    // Centred: the ink is balanced about the rect's middle.
    text->alignment = TextAnchor::MiddleCenter;
    f = Render();
    int left = Count(f, {30, 200}, {105, 80}, bright), right = Count(f, {135, 200}, {105, 80}, bright);
    EXPECT_NEAR(float(left) / float(left + right), 0.5f, 0.15f);
    EXPECT_EQ(renderer->stats().drawCalls, 1);  // the glyphs share one call

    text->SetText("");
    EXPECT_EQ(Count(Render(), {30, 200}, {210, 80}, bright), 0);
}

// Glyphs added after the first frame reach the GPU with the rows they were written to, at each new size.
TEST_F(UiRenderTest, GlyphsAddedLaterAreDrawnToo) {
    auto* text = Place("tGrow", {20, 200}, {230, 80})->AddComponent<Text>();
    text->color = {1, 1, 1, 1};
    auto bright = [](Rgba c) { return c.r > 128 && c.g > 128 && c.b > 128; };
    int first = 0;
    for (int size : {100, 131, 173, 229}) {
        text->fontSize = size;
        text->SetText(std::string("Qj") + char('a' + size % 26));
        int ink = Count(Render(), {20, 200}, {230, 80}, bright);
        EXPECT_GT(ink, 100) << "at size " << size;
        if (!first) first = ink;
        EXPECT_GE(ink, first) << "larger text has more ink, at size " << size;
    }
}

TEST_F(UiRenderTest, RichTextRunsKeepTheirColours) {
    auto* text = Place("tRich", {20, 200}, {230, 80})->AddComponent<RichText>();
    text->color = {1, 1, 1, 1};
    text->fontSize = 150;
    text->alignment = TextAnchor::MiddleLeft;
    text->SetText("<color=red>WWW</color><b>WWW</b>");
    Frame f = Render();
    int red = Count(f, {20, 200}, {230, 80}, [](Rgba c) { return c.r > 150 && c.g < 80 && c.b < 80; });
    int white = Count(f, {20, 200}, {230, 80}, [](Rgba c) { return c.r > 150 && c.g > 150 && c.b > 150; });
    EXPECT_GT(red, 50);
    EXPECT_GT(white, red);  // the bold run is heavier
}

TEST_F(UiRenderTest, DisabledControlsLookDisabled) {
    GameObject* go = Place("bPlay", {60, 200}, {150, 80});
    auto* image = go->AddComponent<Image>();
    image->color = {1, 1, 1, 1};
    auto* button = go->AddComponent<Button>();
    Rgba on = Render().AtScreen(135, 240);
    EXPECT_TRUE(on.r > 250 && on.g > 250 && on.b > 250);
    button->SetInteractable(false);
    Rgba off = Render().AtScreen(135, 240);
    // The disabled tint (grey, half transparent) over the blue background.
    EXPECT_NEAR(off.r, 0.78 * 0.5 * 255, 4);
    EXPECT_NEAR(off.b, (0.78 * 0.5 + 0.5) * 255, 4);
    button->SetInteractable(true);
    EXPECT_EQ(Render().AtScreen(135, 240).r, on.r);
}

TEST_F(UiRenderTest, LaterGraphicsAndHigherCanvasesDrawOnTop) {
    Image* under = MakeImage("under", {40, 100}, {100, 100}, {1, 0, 0, 1});
    MakeImage("over", {90, 100}, {100, 100}, {0, 1, 0, 1});
    Frame f = Render();
    EXPECT_TRUE(IsRed(f.AtScreen(60, 150)));
    Rgba overlap = f.AtScreen(115, 150);
    EXPECT_TRUE(overlap.g > 200 && overlap.r < 60);

    // A second canvas with a higher sorting order covers the first, whatever their creation order.
    GameObject* topCanvas = CreateUIObject("Popup");
    topCanvas->AddComponent<Canvas>()->sortingOrder = 5;
    canvas->sortingOrder = 10;
    auto* popup = Place("iPopup", {40, 100}, {200, 100}, topCanvas->transform())->AddComponent<Image>();
    popup->color = {1, 1, 0, 1};
    Rgba c = Render().AtScreen(115, 150);
    EXPECT_TRUE(c.g > 200 && c.r < 60) << "the first canvas sorts higher now";
    canvas->sortingOrder = 0;
    c = Render().AtScreen(115, 150);
    EXPECT_TRUE(c.r > 200 && c.g > 200);

    // Hidden images, disabled ones and hidden canvases draw nothing.
    topCanvas->SetActive(false);
    under->SetEnabled(false);
    f = Render();
    EXPECT_TRUE(IsBlue(f.AtScreen(60, 150)));
    canvasObject->SetActive(false);
    f = Render();
    EXPECT_TRUE(IsBlue(f.AtScreen(115, 150)));
    EXPECT_EQ(renderer->stats().uiElements, 0);
}

// Small sprites share one texture: images of different sprites, texts between them, are one draw call, and
// each shows only its own pixels, to its very edges, however far it is scaled up. A sprite too large to
// share keeps a texture of its own; a sprite whose pixels change shows the new ones.
TEST_F(UiRenderTest, SpritesShareOneTextureAndKeepTheirEdges) {
    auto root = std::filesystem::temp_directory_path() / ("ui_atlas_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Sprites");
    auto plain = [](int w, int h, uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> px(size_t(w * h) * 4, 255);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = r;
            px[i + 1] = g;
            px[i + 2] = b;
        }
        return px;
    };
    // Red and green side by side in the atlas: without a frame around each, the green one's edge would
    // be tinted by its neighbour.
    ASSERT_TRUE(WritePng((root / "Sprites" / "Red.png").string(), 2, 2, plain(2, 2, 255, 0, 0)));
    ASSERT_TRUE(WritePng((root / "Sprites" / "Green.png").string(), 2, 2, plain(2, 2, 0, 255, 0)));
    ASSERT_TRUE(WritePng((root / "Sprites" / "Big.png").string(), 300, 4, plain(300, 4, 255, 0, 0)));
    Resources::SetRoots({root});
    Image* red = MakeImage("iRed", {10, 10}, {100, 100}, {1, 1, 1, 1});
    red->sprite = "Sprites/Red";
    Place("tBetween", {10, 120}, {200, 40})->AddComponent<Text>()->SetText("between");
    Image* green = MakeImage("iGreen", {120, 10}, {100, 100}, {1, 1, 1, 1});
    green->sprite = "Sprites/Green";
    auto isGreen = [](Rgba c) { return c.g > 250 && c.r < 5 && c.b < 5; };
    auto isPureRed = [](Rgba c) { return c.r > 250 && c.g < 5 && c.b < 5; };
    Frame f = Render();
    EXPECT_EQ(renderer->stats().drawCalls, 1);
    EXPECT_EQ(Count(f, {10, 10}, {100, 100}, isPureRed), 100 * 100);
    EXPECT_EQ(Count(f, {120, 10}, {100, 100}, isGreen), 100 * 100);

    // New pixels of another size: drawn, still shared.
    auto sprite = Resources::Load<Sprite>("Sprites/Green");
    ASSERT_TRUE(sprite);
    sprite->SetPixels(3, 1, plain(3, 1, 0, 0, 255));
    f = Render();
    EXPECT_EQ(renderer->stats().drawCalls, 1);
    EXPECT_EQ(Count(f, {120, 10}, {100, 100}, [](Rgba c) { return c.b > 250 && c.r < 5 && c.g < 5; }),
              100 * 100);

    Image* big = MakeImage("iBig", {10, 200}, {250, 20}, {1, 1, 1, 1});
    big->sprite = "Sprites/Big";
    f = Render();
    EXPECT_EQ(renderer->stats().drawCalls, 2);
    EXPECT_EQ(Count(f, {10, 200}, {250, 20}, isPureRed), 250 * 20);
    Resources::ResetRoots();
    std::filesystem::remove_all(root);
}

// The atlas starts small: sprites that find no place in it get textures of their own for a frame, then the
// grown atlas takes them all, each still showing its own pixels.
TEST_F(UiRenderTest, AFullSpriteAtlasGrowsAndTakesEverySprite) {
    auto root = std::filesystem::temp_directory_path() / ("ui_atlas_grow_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Sprites");
    Resources::SetRoots({root});
    // Five sprites of 250 x 250: four fill the first atlas (512 pixels a side), the fifth does not fit.
    const uint8_t shades[5] = {40, 80, 120, 160, 200};
    std::vector<Image*> images;
    for (int i = 0; i < 5; ++i) {
        std::vector<uint8_t> px(250 * 250 * 4, 255);
        for (size_t p = 0; p < px.size(); p += 4) px[p] = px[p + 1] = px[p + 2] = shades[i];
        std::string name = "Shade" + std::to_string(i);
        ASSERT_TRUE(WritePng((root / "Sprites" / (name + ".png")).string(), 250, 250, px));
        Image* image = MakeImage("iShade", {float(10 + 50 * i), 10}, {40, 40}, {1, 1, 1, 1});
        image->sprite = "Sprites/" + name;
        images.push_back(image);
    }
    auto shows = [&](const Frame& f, int i) {
        return Count(f, {10 + 50 * i, 10}, {40, 40},
                     [&](Rgba c) { return std::abs(c.r - shades[i]) <= 1 && c.r == c.g && c.g == c.b; });
    };
    Frame f = Render();
    EXPECT_EQ(renderer->stats().drawCalls, 2);  // the four in the atlas, then the fifth's own texture
    for (int i = 0; i < 5; ++i) EXPECT_EQ(shows(f, i), 40 * 40) << "sprite " << i;
    f = Render();
    EXPECT_EQ(renderer->stats().drawCalls, 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(shows(f, i), 40 * 40) << "sprite " << i << " in the grown atlas";
    Resources::ResetRoots();
    std::filesystem::remove_all(root);
}

TEST_F(UiRenderTest, ManyImagesAndTextsShareDrawCalls) {
    for (int i = 0; i < 50; ++i)
        MakeImage("iCell", {float(i % 10) * 27, float(i / 10) * 40}, {25, 38}, {float(i % 2), 0.5f, 0.2f, 1});
    auto* text = Place("tCount", {10, 300}, {200, 60})->AddComponent<Text>();
    text->SetText("x 50");
    MakeImage("iAfter", {10, 400}, {50, 50}, {1, 1, 1, 1});
    Render();
    EXPECT_EQ(renderer->stats().uiElements, 52);
    EXPECT_EQ(renderer->stats().drawCalls, 1);
}

}  // namespace
}  // namespace platform::test
