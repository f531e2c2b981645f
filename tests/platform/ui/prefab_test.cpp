/*
 * Loads a whole screen from JSON, instantiates it, and then instantiates the live result again.
 * The first half checks that loaded values obey the same clamping, rounding and layout rules as
 * values set from code. The second half checks that the copy keeps its values and positions while
 * its internal references lead to its own children. A frame runs after each instantiation, before
 * any rect is read.
 */
#include "platform/data/prefab.h"

#include "ui_fixture.h"

using namespace uitest;

namespace {
// Some values break the rules on purpose: fillAmount 3 is above the full fill of 1, and 7.6 is not
// a whole number. The slider's reference is a path from the root's children, and it names an
// object that comes later in the text than the slider itself.
const char* kHud = R"({
  "name": "Hud",
  "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 2}],
  "children": [
    {"name": "bBomb", "components": [
      {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
       "sizeDelta": [200, 200], "anchoredPosition": [-50, 50]},
      {"type": "Image", "sprite": "Sprites/Bomb", "imageType": "Filled", "fillMethod": "Radial360",
       "fillAmount": 3, "color": "#FF000080"},
      {"type": "Button", "interactable": false}]},
    {"name": "gauge", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [400, 40],
       "anchoredPosition": [300, 300]},
      {"type": "Image"},
      {"type": "Slider", "fillRect": {"ref": "gauge/fill", "component": "RectTransform"},
       "maxValue": 10, "wholeNumbers": true, "value": 7.6, "draggable": false}],
     "children": [{"name": "fill", "components": [{"type": "RectTransform", "sizeDelta": [0, 0]}]}]},
    {"name": "row", "components": [
      {"type": "RectTransform", "sizeDelta": [600, 100]},
      {"type": "HorizontalLayoutGroup", "padding": {"left": 20}, "spacing": 10,
       "childAlignment": "MiddleLeft"}],
     "children": [
       {"name": "a", "components": [{"type": "RectTransform", "sizeDelta": [100, 50]}]},
       {"name": "b", "components": [{"type": "RectTransform", "sizeDelta": [100, 50]}]}]},
    {"name": "label", "components": [
      {"type": "RectTransform"},
      {"type": "RichText", "text": "<b>x</b>2", "fontSize": 60, "alignment": "MiddleCenter"}]}
  ]
})";
}  // namespace

TEST(UiPrefab, ScreenLoadsFromJsonAndCopiesWithItsReferences) {
    Engine engine(Screen(624, 1344));
    // Opened before parsing, so that warnings from loading are caught as well as those from
    // instantiating.
    LogCapture log;
    PrefabRef prefab = Prefab::ParseText(kHud, "Hud.json");
    // Asserted rather than expected, because the lines below would use a null prefab.
    ASSERT_TRUE(prefab);
    GameObject* hud = Instantiate(prefab);
    ASSERT_TRUE(hud);
    EXPECT_EQ(log.Count("data", LogLevel::Warning), 0) << (log.lines().empty() ? "" : log.lines()[0].message);
    engine.Frame(1.f / 60.f);

    auto* canvas = hud->GetComponent<Canvas>();
    EXPECT_EQ(canvas->sortingOrder, 2);
    auto* bomb = hud->transform()->Find("bBomb")->gameObject();
    auto* image = bomb->GetComponent<Image>();
    EXPECT_EQ(image->sprite, "Sprites/Bomb");
    EXPECT_EQ(image->type, Image::Type::Filled);
    EXPECT_EQ(image->fillAmount(), 1.f);  // clamped on load
    EXPECT_FALSE(bomb->GetComponent<Button>()->interactable());
    // The hex alpha 80 is 128 / 255, about 0.502; halved by the tint it is about 0.251.
    EXPECT_FLOAT_EQ(image->drawColor().a, 128 / 255.f * 0.5f);  // its alpha times the disabled tint's
    // Bottom-right corner, 50 units (25 px) in.
    Rect r = bomb->GetComponent<RectTransform>()->screenRect();
    EXPECT_FLOAT_EQ(r.max().x, 624 - 25);
    EXPECT_FLOAT_EQ(r.min.y, 25);

    auto* slider = hud->transform()->Find("gauge")->gameObject()->GetComponent<Slider>();
    RectTransform* fill = hud->transform()->Find("gauge/fill")->gameObject()->GetComponent<RectTransform>();
    // 7.6 rounds to 8, and 8 of the maximum 10 puts the fill's right anchor at 0.8.
    EXPECT_EQ(slider->value(), 8.f);
    EXPECT_EQ(slider->fillRect.get(), fill);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.8f);

    auto* a = hud->transform()->Find("row/a")->gameObject()->GetComponent<RectTransform>();
    auto* b = hud->transform()->Find("row/b")->gameObject()->GetComponent<RectTransform>();
    // One child's width plus the spacing, at half a pixel per unit: 55 pixels. The left padding
    // moves both children and cancels out.
    EXPECT_FLOAT_EQ(b->screenRect().min.x - a->screenRect().min.x, (100 + 10) * 0.5f);

    auto* label = hud->transform()->Find("label")->gameObject()->GetComponent<RichText>();
    // The next line indexes the runs, so a wrong count has to stop the test here.
    ASSERT_EQ(label->runs().size(), 2u);
    EXPECT_TRUE(label->runs()[0].bold);

    // A copy of the live screen: the slider's fill is the copy's own, positions are kept.
    GameObject* copy = Instantiate(hud);
    engine.Frame(1.f / 60.f);
    auto* copySlider = copy->transform()->Find("gauge")->gameObject()->GetComponent<Slider>();
    // A reference copied as it stood would still point at the first screen's fill, and the copy's
    // slider would move the wrong bar.
    EXPECT_EQ(copySlider->fillRect.get(),
              copy->transform()->Find("gauge/fill")->gameObject()->GetComponent<RectTransform>());
    EXPECT_EQ(copySlider->value(), 8.f);
    Rect copied = copy->transform()->Find("bBomb")->gameObject()->GetComponent<RectTransform>()->screenRect();
    EXPECT_EQ(copied, r);
    EXPECT_EQ(log.Count("", LogLevel::Warning), 0);
}
