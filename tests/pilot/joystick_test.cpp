// The joystick on a real engine: pointers go through Input to its pan recognizer; the test reads what it
// publishes and where it places its images.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pilot/uijoystick.h"
#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/recttransform.h"

using namespace platform;
using namespace Varnholt;
using Action = UiJoystick::e_Action;

namespace {

// One call of the joystick's onMove, kept by value and in arrival order, so a test can check the
// whole sequence of actions as well as the last offset.
struct Published {
    glm::vec2 offset;
    Action action;
};

// Builds its own engine with the smallest UI the joystick needs, feeds pointer or key input
// through Input, and records what comes out of onMove. The joystick is a sibling of its base, not
// a child, so hiding the base leaves the joystick's own object active.
struct JoystickRig {
    Engine engine;
    UiJoystick* joystick = nullptr;
    Image* base = nullptr;
    Image* knob = nullptr;
    std::vector<Published> events;

    // The mode and both images are assigned before the batch ends, so the joystick is fully wired
    // by then. The listener is added afterwards and captures the rig's address: a rig must not be
    // copied or moved once it is built.
    JoystickRig(int screenHeight, bool isStatic) : engine(Settings(screenHeight)) {
        engine.scene().BeginBatch();
        GameObject* hud = CreateUIObject("HUD");
        hud->AddComponent<Canvas>();
        base = CreateUIObject("iBg", hud->transform())->AddComponent<Image>();
        knob = CreateUIObject("iPoint", base->transform())->AddComponent<Image>();
        joystick = CreateUIObject("uiJoystick", hud->transform())->AddComponent<UiJoystick>();
        joystick->isStatic = isStatic;
        joystick->iBg = base;
        joystick->iPoint = knob;
        engine.scene().EndBatch();
        joystick->onMove.AddListener([this](glm::vec2 v, Action a) { events.push_back({v, a}); });
    }
    // Static because it runs in the initializer list, before the engine exists. The width
    // multiplies before it divides, as 1248 / 2688 alone would be 0 in integers: a height of 1344
    // gives 1344 * 1248 / 2688 = 624.
    static EngineSettings Settings(int h) {
        EngineSettings s;
        s.screenWidth = h * 1248 / 2688;
        s.screenHeight = h;
        return s;
    }
    Input& input() { return engine.System<Input>(); }
    void Frame() { engine.Frame(1.f / 60.f); }
    // Down, Move and Up each run one frame after handing over the input, so the resulting events
    // and image positions can be read as soon as they return. They share pointer id 1, which makes
    // them one continuous gesture.
    void Down(glm::vec2 p) {
        input().PointerDown(1, p);
        Frame();
    }
    void Move(glm::vec2 p) {
        input().PointerMove(1, p);
        Frame();
    }
    void Up(glm::vec2 p) {
        input().PointerUp(1, p);
        Frame();
    }
    // Drops z, leaving x and y to be compared directly with the touch points in pixels.
    glm::vec2 BasePos() const { return glm::vec2(base->transform()->position()); }
    glm::vec2 KnobPos() const { return glm::vec2(knob->transform()->position()); }
    // Reads the base's own flag, so the answer does not depend on whether its parents are active.
    bool BaseShown() const { return base->gameObject()->activeSelf(); }
};

// Checks the axes separately and without stopping the test, so a wrong vector reports both
// components.
void ExpectVec(glm::vec2 actual, glm::vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

}  // namespace

// A finger dragged straight right in steps of one radius, in both modes and at two screen heights.
TEST(JoystickTest, DragOffsetsByModeAndScreenHeight) {
    // The expected values are relative, in radii or from the touch point, so the same checks serve
    // both heights.
    struct Case {
        bool isStatic;
        int screenHeight;
        float radiusPx;     // what GetMaxDistance gives
        float lastOffsetX;  // of the last executing event, in radii
        float baseEndX;     // where the base is after the drag, relative to the touch point
        float knobEndX;     // where the knob is, relative to the touch point
    };
    // At height 2688 the finger goes from x = 100 to 100 + 5 * 200 = 1100. Floating, the base
    // follows to 900 and the knob sits at 1100, one radius apart, so the offset is 1. Static, the
    // base stays at 100 and the knob stops at 300, while the published offset is still 1000 / 200
    // = 5.
    const std::vector<Case> cases = {
        {false, 2688, 200, 1, 800, 1000},  // floating: the base trails one radius behind the finger
        {true, 2688, 200, 5, 0, 200},      // static: the base stays, the knob stops on the rim
        {false, 1344, 100, 1, 400, 500},
        {true, 1344, 100, 5, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "static " << c.isStatic << " height " << c.screenHeight);
        // A new rig for each case starts with no events and with the base where set-up left it.
        JoystickRig rig(c.screenHeight, c.isStatic);
        EXPECT_FLOAT_EQ(rig.joystick->GetMaxDistance(), c.radiusPx);
        const glm::vec2 touch{100, 400};
        rig.Down(touch);
        for (int i = 1; i <= 5; ++i) rig.Move(touch + glm::vec2(c.radiusPx * float(i), 0));
        // One event for the touch and one for each of the five moves. This is an ASSERT because
        // the checks below index into the list.
        ASSERT_EQ(rig.events.size(), 6u);
        EXPECT_EQ(rig.events.front().action, Action::BEGAN);
        for (size_t i = 1; i < rig.events.size(); ++i) {
            EXPECT_EQ(rig.events[i].action, Action::EXECUTING);
            if (!c.isStatic) ExpectVec(rig.events[i].offset, {1, 0}, "floating offsets stay on the rim");
        }
        ExpectVec(rig.events.back().offset, {c.lastOffsetX, 0}, "last offset");
        ExpectVec(rig.BasePos(), touch + glm::vec2(c.baseEndX, 0), "base");
        ExpectVec(rig.KnobPos(), touch + glm::vec2(c.knobEndX, 0), "knob");
        EXPECT_TRUE(rig.BaseShown());

        // The finger lifts exactly where the last move left it, so the release adds no movement of
        // its own. Index 5 below is the last executing event.
        rig.Up(touch + glm::vec2(c.radiusPx * 5, 0));
        ASSERT_EQ(rig.events.size(), 7u);
        EXPECT_EQ(rig.events.back().action, Action::ENDED);
        ExpectVec(rig.events.back().offset, rig.events[5].offset, "ended repeats the last offset");
        EXPECT_FALSE(rig.BaseShown());
    }
}

// At height 1344 the radius is 100 px, so 50 px gives 0.5. The second move is again measured from
// the touch point (500, 500), because a drag inside the radius does not pull the floating base
// along: (30, -40) is 50 px long and gives (0.3, -0.4).
TEST(JoystickTest, HalfRadiusOnSmallScreenAndDiagonal) {
    JoystickRig rig(1344, false);
    rig.Down({500, 500});
    rig.Move({550, 500});
    ExpectVec(rig.events.back().offset, {0.5f, 0}, "50 px on a 1344 px screen");
    rig.Move({500 + 30, 500 - 40});  // inside the radius: not limited, y keeps screen orientation (down)
    ExpectVec(rig.events.back().offset, {0.3f, -0.4f}, "diagonal");
}

// The pan begins with the touch itself, without waiting for a minimum drag, so a plain tap still
// gives a matched BEGAN and ENDED pair with nothing in between.
TEST(JoystickTest, TapWithoutMovingPublishesZeroOffsetsAndShowsBaseOnlyBetween) {
    JoystickRig rig(2688, false);
    EXPECT_FALSE(rig.BaseShown()) << "hidden at creation";
    rig.Down({640, 900});
    ASSERT_EQ(rig.events.size(), 1u);
    EXPECT_EQ(rig.events[0].action, Action::BEGAN);
    ExpectVec(rig.events[0].offset, {0, 0}, "began");
    EXPECT_TRUE(rig.BaseShown());
    ExpectVec(rig.BasePos(), {640, 900}, "the base sits under the finger");
    rig.Up({640, 900});
    ASSERT_EQ(rig.events.size(), 2u);
    EXPECT_EQ(rig.events[1].action, Action::ENDED);
    ExpectVec(rig.events[1].offset, {0, 0}, "ended");
    EXPECT_FALSE(rig.BaseShown());
}

TEST(JoystickTest, HiddenJoystickIgnoresUpdatesAndAnEndWhoseBeginWasIgnored) {
    JoystickRig rig(2688, false);
    // Only the joystick's object is switched off; the pointer input still arrives, so the pan
    // starts and moves while nobody handles it.
    rig.joystick->gameObject()->SetActive(false);
    rig.Down({100, 100});
    rig.Move({300, 100});
    // Shown again before the finger lifts, so the release reaches an active joystick that has no
    // pan of its own. It must not publish an ENDED without a BEGAN.
    rig.joystick->gameObject()->SetActive(true);
    rig.Up({300, 100});  // its pan began while hidden: nothing to end
    EXPECT_TRUE(rig.events.empty());
    EXPECT_FALSE(rig.joystick->isPan());
    EXPECT_FALSE(rig.BaseShown());

    rig.Down({100, 100});  // the next pan works as usual
    ASSERT_EQ(rig.events.size(), 1u);
    EXPECT_EQ(rig.events[0].action, Action::BEGAN);
}

TEST(JoystickTest, ArrowsAndWasdMoveLikeAFingerOnTheRim) {
    struct Case {
        std::vector<const char*> keys;
        glm::vec2 offset;
    };
    // Two keys at right angles give a unit vector, sqrt(0.5) = 0.707 on each axis, so a diagonal
    // is no faster than a straight direction.
    const float d = std::sqrt(0.5f);
    const std::vector<Case> cases = {
        {{"Right"}, {1, 0}},  {{"A"}, {-1, 0}},
        {{"Up"}, {0, 1}},     {{"S"}, {0, -1}},
        {{"D", "W"}, {d, d}}, {{"Left", "Right"}, {0, 0}},  // opposite keys cancel: nothing moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.front());
        JoystickRig rig(2688, false);
        for (const char* k : c.keys) rig.input().KeyDown(k);
        // Two frames with the keys held give three events: the pan's start and two executing ones.
        rig.Frame();
        rig.Frame();
        if (c.offset == glm::vec2(0, 0)) {
            EXPECT_TRUE(rig.events.empty());
            continue;
        }
        ASSERT_EQ(rig.events.size(), 3u);
        EXPECT_EQ(rig.events[0].action, Action::BEGAN);
        EXPECT_EQ(rig.events[1].action, Action::EXECUTING);
        EXPECT_EQ(rig.events[2].action, Action::EXECUTING);
        ExpectVec(rig.events[2].offset, c.offset, "offset");
        // All keys of the case go up before the next frame. With one frame between them, D and W
        // would pass through a single-key direction and ENDED would repeat that instead of the
        // diagonal.
        for (const char* k : c.keys) rig.input().KeyUp(k);
        rig.Frame();
        ASSERT_EQ(rig.events.size(), 4u);
        EXPECT_EQ(rig.events[3].action, Action::ENDED);
        ExpectVec(rig.events[3].offset, c.offset, "ended repeats the offset");
    }
}
