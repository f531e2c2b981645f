#include <cmath>
#include <vector>

#include "ui_fixture.h"

using namespace uitest;

namespace {
void ExpectRect(const Rect& r, glm::vec2 min, glm::vec2 size) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.size.x, size.x, 1e-3f);
    EXPECT_NEAR(r.size.y, size.y, 1e-3f);
}
}  // namespace

TEST(CanvasScale, BlendsWidthAndHeightMatchInLogSpace) {
    struct Case {
        int w, h;
        float match;
        float scale;
    };
    const Case cases[] = {
        {1248, 2688, 1.f, 1.f},
        {624, 1344, 1.f, 0.5f},
        {1080, 1920, 1.f, 1920.f / 2688.f},
        {1080, 1920, 0.f, 1080.f / 1248.f},
        // Halfway between a width ratio of 2 and a height ratio of 0.5: their geometric mean, 1.
        {2496, 1344, 0.5f, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
        Engine engine(Screen(c.w, c.h));
        auto* canvas = CreateUIObject("Canvas")->AddComponent<Canvas>();
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5f);
        // The canvas covers the screen exactly, whatever the scale.
        ExpectRect(canvas->rectTransform()->screenRect(), {0, 0}, {float(c.w), float(c.h)});
    }
}

TEST(AnchoredLayout, ControlKeepsItsRelativePlaceOnTwoScreens) {
    struct Anchored {
        glm::vec2 anchor, pivot, offset;
    };
    // Corners and an edge centre, 50 units in from the edges, 200 x 100 units.
    const Anchored controls[] = {
        {{1, 1}, {1, 1}, {-50, -50}},
        {{0, 0}, {0, 0}, {50, 50}},
        {{0.5f, 1}, {0.5f, 1}, {0, -50}},
    };
    for (const Anchored& a : controls) {
        std::vector<Rect> relative;
        for (glm::ivec2 screen : {glm::ivec2(1248, 2688), glm::ivec2(540, 1170)}) {
            Engine engine(Screen(screen.x, screen.y));
            GameObject* root = CreateUIObject("Canvas");
            root->AddComponent<Canvas>();
            GameObject* go = CreateUIObject("bSetting", root->transform());
            go->AddComponent<Image>();
            auto* rt = go->GetComponent<RectTransform>();
            rt->SetAnchors(a.anchor, a.anchor);
            rt->SetPivot(a.pivot);
            rt->SetSizeDelta({200, 100});
            rt->SetAnchoredPosition(a.offset);
            engine.Frame(1.f / 60.f);
            Rect r = rt->screenRect();
            glm::vec2 s(screen);
            relative.push_back({r.min / s, r.size / s});
        }
        // Both screens are about the reference's shape: same fractions of the screen.
        EXPECT_NEAR(relative[0].min.x, relative[1].min.x, 2e-3f);
        EXPECT_NEAR(relative[0].min.y, relative[1].min.y, 2e-3f);
        EXPECT_NEAR(relative[0].size.x, relative[1].size.x, 2e-3f);
        EXPECT_NEAR(relative[0].size.y, relative[1].size.y, 2e-3f);
    }
}

// A notch's insets move the root canvas into the safe area: controls anchored to any edge keep their
// offsets from the safe area's edges, at the scale of its size, and none reaches into the insets. The
// insets cleared, the layout is the full screen's again.
TEST(CanvasSafeArea, EdgeAnchoredControlsKeepClearOfTheInsets) {
    Engine engine(Screen(1248, 2688));
    GameObject* root = CreateUIObject("Canvas");
    auto* canvas = root->AddComponent<Canvas>();
    auto place = [&](glm::vec2 corner) {
        auto* rt = CreateUIObject("control", root->transform())->GetComponent<RectTransform>();
        rt->SetAnchors(corner, corner);
        rt->SetPivot(corner);
        rt->SetSizeDelta({200, 100});
        rt->SetAnchoredPosition((glm::vec2(0.5f) - corner) * 100.f);  // 50 units in from both edges
        return rt;
    };
    RectTransform* topRight = place({1, 1});
    RectTransform* bottomLeft = place({0, 0});
    engine.Frame(1.f / 60.f);
    ExpectRect(topRight->screenRect(), {1248 - 250, 2688 - 150}, {200, 100});

    engine.SetSafeArea({/*left*/ 30, /*right*/ 40, /*top*/ 120, /*bottom*/ 60});
    engine.Frame(1.f / 60.f);
    const float s = (2688.f - 180.f) / 2688.f;  // the height's match, over the safe area's height
    EXPECT_NEAR(canvas->scaleFactor(), s, 1e-5f);
    ExpectRect(canvas->rectTransform()->screenRect(), {30, 60}, {1248 - 70, 2688 - 180});
    ExpectRect(topRight->screenRect(), {1248 - 40 - 250 * s, 2688 - 120 - 150 * s}, {200 * s, 100 * s});
    ExpectRect(bottomLeft->screenRect(), {30 + 50 * s, 60 + 50 * s}, {200 * s, 100 * s});

    engine.SetSafeArea({});
    engine.Frame(1.f / 60.f);
    ExpectRect(topRight->screenRect(), {1248 - 250, 2688 - 150}, {200, 100});
}

TEST_F(UiFixture, RectsFollowAnchorsPivotAndScreenResize) {
    GameObject* bar = CreateUIObject("bar", canvasObject->transform());
    auto* barRt = bar->GetComponent<RectTransform>();
    barRt->SetAnchors({0, 0.9f}, {1, 1});  // stretched along the top tenth
    barRt->SetSizeDelta({-40, 0});         // 20 units in from each side
    barRt->SetAnchoredPosition({0, 0});
    GameObject* icon = CreateUIObject("icon", bar->transform());
    auto* iconRt = icon->GetComponent<RectTransform>();
    iconRt->SetAnchors({1, 0.5f}, {1, 0.5f});
    iconRt->SetPivot({1, 0.5f});
    iconRt->SetSizeDelta({100, 100});
    iconRt->SetAnchoredPosition({-10, 0});

    // 624 x 1344 at scale 0.5: the canvas is 1248 x 2688 units.
    ExpectRect(barRt->screenRect(), {10, 1344 * 0.9f}, {604, 1344 * 0.1f});
    ExpectRect(iconRt->screenRect(), {614 - 5 - 50, 1344 * 0.95f - 25}, {50, 50});
    EXPECT_EQ(glm::vec2(iconRt->transform()->position()), iconRt->screenRect().min + glm::vec2(50, 25));

    engine.SetScreenSize(1248, 2688);  // scale 1: relaid at once
    ExpectRect(barRt->screenRect(), {20, 2688 * 0.9f}, {1208, 2688 * 0.1f});
    ExpectRect(iconRt->screenRect(), {1228 - 10 - 100, 2688 * 0.95f - 50}, {100, 100});
}

TEST_F(UiFixture, TransformMovesAreTakenIntoTheAnchoredPosition) {
    GameObject* go = Place("iBg", {100, 100}, {80, 80});
    auto* rt = go->GetComponent<RectTransform>();
    // The joystick places its base by world position, in screen pixels.
    go->transform()->SetPosition({300, 500, 0});
    EXPECT_EQ(rt->anchoredPosition(), glm::vec2(600, 1000));
    EXPECT_EQ(rt->screenCenter(), glm::vec2(300, 500));
    // A tween-like change of the local position moves the anchored position by as much.
    go->transform()->SetLocalPosition(go->transform()->localPosition() + glm::vec3(50, 0, 0));
    Frame();
    EXPECT_EQ(rt->anchoredPosition(), glm::vec2(650, 1000));
    // Scale tweens act on the drawn rect.
    go->transform()->SetLocalScale({2, 2, 1});
    ExpectRect(rt->screenRect(), {325 - 40, 500 - 40}, {80, 80});
    // A later resize keeps the anchored position.
    engine.SetScreenSize(1248, 2688);
    EXPECT_EQ(rt->anchoredPosition(), glm::vec2(650, 1000));
    EXPECT_EQ(rt->screenCenter(), glm::vec2(650, 1000));
}

TEST_F(UiFixture, ReparentingKeepsLocalValuesOrTheWorldPlace) {
    GameObject* panelA = Place("a", {300, 300}, {200, 200});
    GameObject* panelB = Place("b", {900, 900}, {200, 200});
    GameObject* child = Place("child", {10, 20}, {50, 50}, panelA->transform());
    auto* rt = child->GetComponent<RectTransform>();
    // Keeping local values (as an instance placed under a parent): the anchored position is kept.
    child->transform()->SetParent(panelB->transform(), false);
    EXPECT_EQ(rt->anchoredPosition(), glm::vec2(10, 20));
    ExpectRect(rt->screenRect(), Px(glm::vec2(800, 800) + glm::vec2(10, 20) - glm::vec2(25)), Px({50, 50}));
    // Keeping the world pose: it stays on screen where it was.
    glm::vec2 before = rt->screenCenter();
    child->transform()->SetParent(panelA->transform(), true);
    EXPECT_NEAR(rt->screenCenter().x, before.x, 1e-3f);
    EXPECT_NEAR(rt->screenCenter().y, before.y, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition().x, 610, 1e-3f);
}

TEST_F(UiFixture, HorizontalLayoutPositionsChildren) {
    struct Case {
        const char* what;
        TextAnchor align;
        bool controlWidth, controlHeight;
        std::vector<Rect> expected;  // canvas units, relative to the group's lower-left corner
    };
    // Group 1000 x 300, padding left 10 right 30 top 20 bottom 40, spacing 15; children 100 x 50 and 200
    // x 80.
    const std::vector<Case> cases = {
        {"upper left",
         TextAnchor::UpperLeft,
         false,
         false,
         {{{10, 230}, {100, 50}}, {{125, 200}, {200, 80}}}},
        // Inner 960 x 240, row 315 wide: the row starts (960 - 315) / 2 in, each child centred in the height.
        {"middle center",
         TextAnchor::MiddleCenter,
         false,
         false,
         {{{332.5f, 135}, {100, 50}}, {{447.5f, 120}, {200, 80}}}},
        {"lower right",
         TextAnchor::LowerRight,
         false,
         false,
         {{{655, 40}, {100, 50}}, {{770, 40}, {200, 80}}}},
        // Controlled sizes: (960 - 15) / 2 wide each, the inner 240 high.
        {"control size",
         TextAnchor::UpperLeft,
         true,
         true,
         {{{10, 40}, {472.5f, 240}}, {{497.5f, 40}, {472.5f, 240}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* row = Place("row", {600, 1000}, {1000, 300});
        auto* group = row->AddComponent<HorizontalLayoutGroup>();
        group->padding = {10, 30, 20, 40};
        group->spacing = 15;
        group->childAlignment = c.align;
        group->childControlWidth = c.controlWidth;
        group->childControlHeight = c.controlHeight;
        GameObject* a = Place("a", {0, 0}, {100, 50}, row->transform());
        GameObject* hidden = Place("hidden", {0, 0}, {500, 500}, row->transform());
        hidden->SetActive(false);  // inactive children take no place
        GameObject* b = Place("b", {0, 0}, {200, 80}, row->transform());
        b->GetComponent<RectTransform>()->SetPivot({0.2f, 0.7f});  // any pivot
        Frame();
        glm::vec2 origin = row->GetComponent<RectTransform>()->screenRect().min;
        GameObject* kids[] = {a, b};
        for (int i = 0; i < 2; ++i) {
            Rect r = kids[i]->GetComponent<RectTransform>()->screenRect();
            ExpectRect({r.min - origin, r.size}, Px(c.expected[i].min), Px(c.expected[i].size));
        }
        Destroy(row);
        Frame();
    }
}

// The layout pass remembers which objects have a group: one added later arranges from the next frame, and
// once destroyed (or replaced) the children are its no more.
TEST_F(UiFixture, ALayoutGroupAddedOrDestroyedLaterIsSeen) {
    GameObject* row = Place("row", {600, 1000}, {1000, 300});
    GameObject* a = Place("a", {0, 0}, {100, 50}, row->transform());
    GameObject* b = Place("b", {0, 0}, {200, 80}, row->transform());
    auto* rb = b->GetComponent<RectTransform>();
    Frame();
    glm::vec2 origin = row->GetComponent<RectTransform>()->screenRect().min;
    auto left = [&](GameObject* go) {
        return go->GetComponent<RectTransform>()->screenRect().min.x - origin.x;
    };
    EXPECT_NEAR(left(b), Px({-100, 0}).x, 1e-3f) << "no group yet: centred on the row's corner";

    auto* group = row->AddComponent<HorizontalLayoutGroup>();
    group->spacing = 15;
    Frame();
    EXPECT_NEAR(left(a), 0, 1e-3f);
    EXPECT_NEAR(left(b), Px({115, 0}).x, 1e-3f);

    Destroy(group);
    Frame();
    rb->SetAnchoredPosition(rb->anchoredPosition() + glm::vec2(300, 0));
    Frame();
    EXPECT_NEAR(left(b), Px({415, 0}).x, 1e-3f) << "a destroyed group no longer places its children";

    auto* again = row->AddComponent<HorizontalLayoutGroup>();
    again->spacing = 40;
    Frame();
    EXPECT_NEAR(left(b), Px({140, 0}).x, 1e-3f);
}
