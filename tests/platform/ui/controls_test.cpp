/*
 * Checks that images, sliders, toggles, buttons and rich text keep their state within its rules,
 * whether it is set from code or by a pointer. Positions are written in canvas units and Px turns
 * them into pixels; after a pointer call a frame has to run before the control is read back. The
 * slider and toggle tests also compare the exact list of events raised, so a surplus notification
 * fails as surely as a missing one. The slider tests share a fixture whose pan probe tells whether
 * a press stayed with the UI or went on to the gestures.
 */
#include <cmath>
#include <limits>
#include <vector>

#include "ui_fixture.h"

using namespace uitest;

TEST_F(UiFixture, FillAmountClampsToZeroOne) {
    auto* image = Place("iFill", {300, 300}, {100, 100})->AddComponent<Image>();
    image->type = Image::Type::Filled;
    EXPECT_EQ(image->fillAmount(), 1.f);
    const std::pair<float, float> cases[] = {
        {0.576f, 0.576f}, {1.7f, 1.f}, {-0.2f, 0.f}, {1.f, 1.f}, {0.f, 0.f}};
    for (auto [in, out] : cases) {
        image->SetFillAmount(in);
        EXPECT_EQ(image->fillAmount(), out) << in;
    }
    LogCapture log;
    image->SetFillAmount(std::numeric_limits<float>::quiet_NaN());
    // NaN compares false with both bounds, so it needs a rule of its own: the fill becomes 0 and
    // one warning names the object.
    EXPECT_EQ(image->fillAmount(), 0.f);
    EXPECT_EQ(log.Count("fill amount NaN on 'iFill'", LogLevel::Warning), 1);
}

namespace {
struct SliderTest : UiFixture {
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    std::vector<float> changes;
    PanProbe pan;
    void SetUp() override {
        // 400 units wide from x = 100 to 500, at y = 300.
        GameObject* go = Place("slider", {300, 300}, {400, 40});
        go->AddComponent<Image>();
        fill = CreateUIObject("fill", go->transform())->GetComponent<RectTransform>();
        // With no size of its own the fill covers exactly the area between its anchors, so moving
        // anchorMax.x alone sets its width.
        fill->SetSizeDelta({0, 0});
        slider = go->AddComponent<Slider>();
        slider->fillRect = fill;
        slider->SetMaxValue(10);
        // The listener comes last, so nothing done during setup can appear in the list of changes.
        slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
    }
    // Takes the normalized value and checks it twice: in the fill's anchors, and in the resulting
    // screen rect, which must start at the bar's left edge and span t of its width.
    void ExpectFill(float t) {
        EXPECT_EQ(fill->anchorMin().x, 0.f);
        EXPECT_FLOAT_EQ(fill->anchorMax().x, t);
        Rect bar = slider->GetComponent<RectTransform>()->screenRect(), r = fill->screenRect();
        EXPECT_FLOAT_EQ(r.min.x, bar.min.x);
        EXPECT_FLOAT_EQ(r.size.x, bar.size.x * t);
    }
};
}  // namespace

TEST_F(SliderTest, DragSetsTheValueAlongTheRectClamped) {
    input.PointerDown(1, Px({200, 300}));  // a quarter along
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    // (400 - 100) / 400 = 0.75 of the way, times the maximum of 10, gives 7.5. The 10 units of
    // vertical drift have no effect.
    input.PointerMove(1, Px({400, 310}));
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 7.5f);
    input.PointerMove(1, Px({900, 300}));  // past the end: the maximum
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 10.f);
    input.PointerMove(1, Px({950, 300}));  // no change, no event
    input.PointerUp(1, Px({950, 300}));
    Frame();
    EXPECT_EQ(changes, (std::vector<float>{2.5f, 7.5f, 10.f}));
    // The slider took the whole drag, so none of it reached the pan gesture.
    EXPECT_EQ(pan.updates, 0);
    // The fill spans the value.
    ExpectFill(1.f);
}

TEST_F(SliderTest, ValueClampsAndRoundsFromCodeToo) {
    // The value is already 0, so clamping -3 to 0 changes nothing and raises no event; the list
    // below starts at 4.4.
    slider->SetValue(-3);
    EXPECT_EQ(slider->value(), 0.f);
    slider->SetValue(4.4f);
    slider->SetWholeNumbers(true);  // re-rounds the current value
    EXPECT_EQ(slider->value(), 4.f);
    slider->SetValue(6.6f);
    EXPECT_EQ(slider->value(), 7.f);
    slider->SetMaxValue(5);  // the range shrinks under the value
    EXPECT_EQ(slider->value(), 5.f);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 1.f);
    // Leaves no entry in the list of changes, yet the fill still follows: 2 of 5 is 0.4.
    slider->SetValueWithoutNotify(2);
    EXPECT_EQ(changes, (std::vector<float>{4.4f, 4.f, 7.f, 5.f}));
    EXPECT_NEAR(fill->anchorMax().x, 0.4f, 1e-6f);

    LogCapture log;
    slider->SetValue(std::nanf(""));
    EXPECT_EQ(slider->value(), 0.f);
    EXPECT_EQ(log.Count("slider 'slider' was given NaN", LogLevel::Warning), 1);
}

TEST_F(SliderTest, GaugeOrDisabledSliderIgnoresDrags) {
    slider->draggable = false;
    // A drag here would set 7.5, so an empty list proves that the press was ignored.
    Tap({400, 300});
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(pan.updates, 0);  // still a control: the press is the UI's
    slider->draggable = true;
    slider->SetInteractable(false);
    Tap({400, 300});
    EXPECT_TRUE(changes.empty());
    // The count runs over both taps, so 1 also shows that the first tap began no pan.
    EXPECT_EQ(pan.began, 1);  // not interactable: the press went to the gestures
}

TEST_F(UiFixture, TogglesFlipOnClickAndKeepOneOnInAGroup) {
    GameObject* groupObject = Place("group", {600, 600}, {800, 200});
    auto* group = groupObject->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::vector<bool>> events(2);
    for (int i = 0; i < 2; ++i) {
        GameObject* go = Place(i ? "togAds" : "togAnalytics", {300 + 400.f * i, 600}, {200, 100});
        go->AddComponent<Image>();
        auto* check = Place("check", {100, 50}, {50, 50}, go->transform())->AddComponent<Image>();
        // The check mark covers the middle of the toggle, right where the taps land, so it must
        // let them through to the toggle's own image.
        check->raycastTarget = false;
        auto* t = go->AddComponent<Toggle>();
        t->graphic = check;
        t->SetIsOnWithoutNotify(i == 0);
        t->onValueChanged.AddListener([&events, i](bool on) { events[size_t(i)].push_back(on); });
        toggles.push_back(t);
    }
    // Setting the state without notifying must still hide the check mark of a toggle that is off.
    EXPECT_FALSE(toggles[1]->graphic->enabled());
    // Alone: a click flips it.
    Tap({700, 600});
    EXPECT_TRUE(toggles[1]->isOn());
    Tap({700, 600});
    EXPECT_FALSE(toggles[1]->isOn());
    // In a group: turning one on turns the other off; the last one on stays on.
    for (Toggle* t : toggles) t->SetGroup(group);
    // The group starts with only the first toggle on. This tap turns the second on and the first
    // off, and both report it; the next tap on the second changes nothing and adds no event.
    Tap({700, 600});
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_FALSE(toggles[0]->graphic->enabled());
    Tap({700, 600});
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_EQ(events[0], (std::vector<bool>{false}));
    EXPECT_EQ(events[1], (std::vector<bool>{true, false, true}));
    group->allowSwitchOff = true;
    Tap({700, 600});
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(UiFixture, ButtonFaceIsTintedByItsState) {
    Button* b = AddButton("bVibration", {300, 300});
    auto* face = b->GetComponent<Image>();
    face->color = {1, 0, 0, 1};
    EXPECT_EQ(face->drawColor(), (Color{1, 0, 0, 1}));
    input.PointerDown(1, Px({300, 300}));
    Frame();
    // The drawn colour is the image's colour times the state's tint, channel by channel: 1 x 0.78
    // for red, while green and blue stay 0.
    EXPECT_EQ(face->drawColor(), (Color{0.78f, 0, 0, 1}));
    input.PointerUp(1, Px({300, 300}));
    Frame();
    b->SetInteractable(false);
    EXPECT_EQ(face->drawColor(), (Color{0.78f, 0, 0, 0.5f}));
    // Another graphic is not tinted.
    auto* label = Place("label", {0, 0}, {10, 10}, b->transform())->AddComponent<Text>();
    // The button is still disabled here, so a tint that spread to its children would show.
    EXPECT_EQ(label->drawColor(), Color{});
}

TEST(RichText, ParsesColourAndBoldTagsIntoRuns) {
    struct Case {
        const char* text;
        // Each run holds its text, whether it is bold, whether a tag gave it a colour, and that
        // colour.
        std::vector<TextRun> runs;
    };
    const Color red{1, 0, 0, 1}, half{0, 1, 0, 128 / 255.f};
    // Tags nest: closing the inner colour brings back the outer one, as "r" turns red again after
    // "g". Two tags with no text between them leave no empty run.
    const std::vector<Case> cases = {
        {"plain", {{"plain", false, false, {}}}},
        {"a <b>bold</b> b", {{"a ", false, false, {}}, {"bold", true, false, {}}, {" b", false, false, {}}}},
        {"<color=#FF0000>x<b>y</b></color>z",
         {{"x", false, true, red}, {"y", true, true, red}, {"z", false, false, {}}}},
        {"<color=red><color=#00FF0080>g</color>r</color>",
         {{"g", false, true, half}, {"r", false, true, red}}},
        // Not tags: kept as text, merged with their neighbours.
        {"1 < 2 <i>x</b>", {{"1 < 2 <i>x</b>", false, false, {}}}},
        {"<color=nope>a</color>", {{"<color=nope>a</color>", false, false, {}}}},
        {"<b>open to the end", {{"open to the end", true, false, {}}}},
        {"a < b <b>c", {{"a < b ", false, false, {}}, {"c", true, false, {}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.text), c.runs) << c.text;

    Engine engine;
    auto* text = CreateUIObject("t")->AddComponent<RichText>();
    text->color = {1, 1, 1, 0.5f};
    text->SetText("<color=red>5</color> coins");
    EXPECT_EQ(text->plainText(), "5 coins");
    EXPECT_EQ(text->RunColor(text->runs()[0]), (Color{1, 0, 0, 0.5f}));  // tag colour, text alpha
    EXPECT_EQ(text->RunColor(text->runs()[1]), (Color{1, 1, 1, 0.5f}));
}
