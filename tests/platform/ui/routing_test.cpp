#include <string>
#include <vector>

#include "ui_fixture.h"

using namespace uitest;

namespace {
struct RoutingTest : UiFixture {
    PanProbe pan;
};
}  // namespace

TEST_F(RoutingTest, PressOnButtonClicksItAndStartsNoPan) {
    Button* b = AddButton("bPlay", {300, 300});
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    input.PointerDown(1, Px({320, 310}));
    Frame();
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(b->state(), Selectable::State::Pressed);
    EXPECT_TRUE(input.IsPointerTaken(1));
    // Moves of a held pointer stay with the UI, even off the button.
    input.PointerMove(1, Px({330, 320}));
    Frame();
    input.PointerUp(1, Px({330, 320}));
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(pan.updates, 0);

    // A press beside the button is the gestures'.
    Tap({700, 700});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(pan.began, 1);
}

TEST_F(RoutingTest, ButtonNotInteractableOrNotActiveDoesNotClick) {
    struct Case {
        const char* what;
        void (*spoil)(Button*);
    };
    const Case cases[] = {
        {"not interactable", [](Button* b) { b->SetInteractable(false); }},
        {"object hidden", [](Button* b) { b->gameObject()->SetActive(false); }},
        {"component disabled", [](Button* b) { b->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Button* b = AddButton(std::string("b") + c.what, {300, 300});
        int clicks = 0;
        b->onClick.AddListener([&] { ++clicks; });
        c.spoil(b);
        int beganBefore = pan.began;
        Tap({300, 300});
        EXPECT_EQ(clicks, 0);
        // The press was not the UI's, so it reached the gestures.
        EXPECT_EQ(pan.began, beganBefore + 1);
        Destroy(b->gameObject());
        Frame();
    }
}

TEST_F(RoutingTest, ControlTurnedOffWhileHeldDoesNotClick) {
    Button* b = AddButton("bNext", {300, 300});
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    input.PointerDown(1, Px({300, 300}));
    Frame();
    b->SetInteractable(false);
    EXPECT_FALSE(b->isPressed());
    input.PointerUp(1, Px({300, 300}));
    Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(pan.updates, 0);  // still the UI's pointer until it was lifted
}

TEST_F(RoutingTest, ReleaseOffTheButtonCancelsTheClick) {
    Button* b = AddButton("bRetry", {300, 300});
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    input.PointerDown(1, Px({300, 300}));
    input.PointerMove(1, Px({900, 900}));
    input.PointerUp(1, Px({900, 900}));
    Frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(pan.updates, 0);
}

TEST_F(RoutingTest, TopmostGraphicDecidesWhichControlIsHit) {
    Button* below = AddButton("below", {300, 300});
    Button* above = AddButton("above", {350, 300});  // later sibling: drawn on top
    std::vector<std::string> clicks;
    below->onClick.AddListener([&] { clicks.push_back("below"); });
    above->onClick.AddListener([&] { clicks.push_back("above"); });
    Tap({330, 300});  // where both overlap
    Tap({220, 300});  // only the lower one
    EXPECT_EQ(clicks, (std::vector<std::string>{"above", "below"}));

    // A label on the button passes presses to it; a graphic that is no pointer target lets them through.
    auto* label = Place("label", {100, 50}, {100, 50}, above->transform())->AddComponent<Text>();
    (void)label;
    above->GetComponent<Image>()->raycastTarget = false;
    clicks.clear();
    Tap({330, 300});  // the label's rect: label is at the button's lower-left + (100, 50)
    EXPECT_EQ(clicks, (std::vector<std::string>{"above"}));
    Tap({270, 300});  // outside the label, on the see-through face: the lower button
    EXPECT_EQ(clicks, (std::vector<std::string>{"above", "below"}));

    // A non-interactable control on top blocks the one below: the press goes to the gestures.
    above->SetInteractable(false);
    clicks.clear();
    int began = pan.began;
    Tap({330, 300});
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(pan.began, began + 1);
}

TEST_F(RoutingTest, CanvasSortingOrderPutsOneCanvasOnTop) {
    Button* low = AddButton("low", {300, 300});
    GameObject* topObject = CreateUIObject("Overlay");
    auto* top = topObject->AddComponent<Canvas>();
    top->sortingOrder = 10;
    GameObject* shield = Place("shield", {300, 300}, {400, 400}, topObject->transform());
    auto* shieldButton = shield->AddComponent<Image>()->gameObject()->AddComponent<Button>();
    int lowClicks = 0, topClicks = 0;
    low->onClick.AddListener([&] { ++lowClicks; });
    shieldButton->onClick.AddListener([&] { ++topClicks; });
    Tap({300, 300});
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(lowClicks, 0);
    topObject->SetActive(false);
    Tap({300, 300});
    EXPECT_EQ(lowClicks, 1);
}

namespace {
std::vector<std::string> g_order;

// A panel button's pointer handling: it runs after the trigger's own entries.
class PanelPointer : public EventTrigger {
  public:
    void OnPointerDown(PointerEventData& e) override {
        EventTrigger::OnPointerDown(e);
        g_order.push_back("subclass down");
    }
    void OnPointerUp(PointerEventData& e) override {
        EventTrigger::OnPointerUp(e);
        g_order.push_back("subclass up");
    }
};

// Records the button's pressed state as it is seen from the listeners.
class PressProbe : public Button {
  public:
    void OnPointerDown(PointerEventData& e) override {
        Button::OnPointerDown(e);
        g_order.push_back("button down");
    }
    void OnPointerUp(PointerEventData& e) override {
        Button::OnPointerUp(e);
        g_order.push_back("button up");
    }
};
}  // namespace

TEST_F(RoutingTest, EventTriggerHearsAfterTheControlsOwnHandling) {
    g_order.clear();
    GameObject* go = Place("bBomb", {300, 300}, {200, 200});
    go->AddComponent<Image>();
    // The trigger is added first: order on the object comes from the kind of handler, not from position.
    auto* trigger = go->AddComponent<PanelPointer>();
    auto* button = go->AddComponent<PressProbe>();
    trigger->AddListener(EventTriggerType::PointerDown, [&](PointerEventData& e) {
        g_order.push_back(std::string("entry down, pressed=") + (button->isPressed() ? "yes" : "no"));
        EXPECT_EQ(e.pressObject.get(), go);
    });
    trigger->AddListener(EventTriggerType::PointerUp, [&](PointerEventData& e) {
        g_order.push_back(std::string("entry up, pressed=") + (button->isPressed() ? "yes" : "no"));
        EXPECT_EQ(e.position, Px({310, 300}));
    });
    button->onClick.AddListener([] { g_order.push_back("click"); });
    input.PointerDown(1, Px({300, 300}));
    input.PointerMove(1, Px({310, 300}));
    input.PointerUp(1, Px({310, 300}));
    Frame();
    EXPECT_EQ(g_order,
              (std::vector<std::string>{"button down", "entry down, pressed=yes", "subclass down",
                                        "button up", "entry up, pressed=no", "subclass up", "click"}));
    EXPECT_EQ(pan.updates, 0);
}

TEST_F(RoutingTest, EventTriggerAloneTakesThePointer) {
    GameObject* go = Place("bCharge", {300, 300}, {200, 200});
    go->AddComponent<Image>();
    auto* trigger = go->AddComponent<EventTrigger>();
    int downs = 0, ups = 0;
    trigger->AddListener(EventTriggerType::PointerDown, [&](PointerEventData&) { ++downs; });
    trigger->AddListener(EventTriggerType::PointerUp, [&](PointerEventData&) { ++ups; });
    input.PointerDown(1, Px({300, 300}));
    Frame();
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 0);
    // Hold-to-use: the up arrives wherever the finger is lifted.
    input.PointerUp(1, Px({1000, 1000}));
    Frame();
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(pan.updates, 0);
}

TEST_F(RoutingTest, ClickByNameTapsTheActiveControl) {
    Button* b = AddButton("bSkip", {1000, 2500});
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    auto at = ui.FindControl("bSkip");
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(*at, Px({1000, 2500}));
    EXPECT_TRUE(ui.ClickByName("bSkip"));
    Frame();
    EXPECT_EQ(clicks, 1);

    // A hidden control is not found; the miss is logged.
    b->gameObject()->SetActive(false);
    LogCapture log;
    EXPECT_FALSE(ui.FindControl("bSkip").has_value());
    EXPECT_FALSE(ui.ClickByName("bSkip"));
    EXPECT_EQ(log.Count("no active control named 'bSkip'", LogLevel::Warning), 1);
    // Two controls of one name: the topmost is tapped.
    Button* first = AddButton("bBack", {200, 200});
    Button* second = AddButton("bBack", {600, 600});
    int firstClicks = 0, secondClicks = 0;
    first->onClick.AddListener([&] { ++firstClicks; });
    second->onClick.AddListener([&] { ++secondClicks; });
    EXPECT_TRUE(ui.ClickByName("bBack"));
    Frame();
    EXPECT_EQ(firstClicks, 0);
    EXPECT_EQ(secondClicks, 1);
}

TEST_F(RoutingTest, ControlDestroyedByItsClickOrWhileHeldIsSafe) {
    Button* b = AddButton("bClose", {300, 300});
    auto* trigger = b->gameObject()->AddComponent<EventTrigger>();
    int ups = 0;
    trigger->AddListener(EventTriggerType::PointerUp, [&](PointerEventData&) { ++ups; });
    b->onClick.AddListener([&] { DestroyImmediate(b->gameObject()); });
    Tap({300, 300});
    EXPECT_EQ(ups, 1);  // the release came before the click
    EXPECT_EQ(GameObject::Find("bClose"), nullptr);

    Button* held = AddButton("bHeld", {300, 300});
    input.PointerDown(1, Px({300, 300}));
    Frame();
    EXPECT_EQ(ui.pressedControl(1), held->gameObject());
    DestroyImmediate(held->gameObject());
    input.PointerUp(1, Px({300, 300}));
    Frame();
    EXPECT_EQ(ui.pressedControl(1), nullptr);
    EXPECT_EQ(pan.updates, 0);
}
