/*
 * Feeds pointer and key events into a running Engine and checks what a pan recognizer publishes
 * and what the polling calls on Input return. Events queue up when they are sent and take effect
 * in the next Frame(), so a test decides by its Frame() calls which events share a frame. Pan
 * changes arrive through a listener that appends to the fixture's updates list. That list grows
 * until a test clears it, so the expected sizes count from the last clear.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/input/input.h"

using namespace platform;

namespace {
// One published change. Equality compares the floats exactly, which works here because the
// coordinates are whole numbers passed through unchanged.
struct Update {
    GestureState state;
    glm::vec2 focus;
    bool operator==(const Update&) const = default;
};
// Sits in the same namespace as Update so that gtest finds it by argument-dependent lookup and
// prints readable values when a comparison fails.
std::ostream& operator<<(std::ostream& o, const Update& u) {
    return o << ToString(u.state) << "(" << u.focus.x << "," << u.focus.y << ")";
}

// Members initialise in declaration order, so engine must stay above input, which refers to a
// system inside it.
struct InputTest : ::testing::Test {
    Engine engine;
    Input& input = engine.System<Input>();
    std::shared_ptr<PanGestureRecognizer> pan = std::make_shared<PanGestureRecognizer>();
    std::vector<Update> updates;

    void SetUp() override {
        // Copies state and focus at the moment of the call. One frame can publish several changes,
        // and reading the pan afterwards would show only the last.
        pan->onStateUpdated.AddListener([this](PanGestureRecognizer& p) {
            updates.push_back({p.state(), p.focusPoint()});
        });
        // The host keeps only a weak reference, so the pan member is what keeps the recognizer
        // registered during a test.
        GestureHost::Global().Add(pan);
    }
    void Frame() { engine.Frame(1.f / 60.f); }
};
}  // namespace

TEST_F(InputTest, DragPublishesBeganExecutingEndedWithFocusPoints) {
    struct Case {
        float minimumTravel;
        std::vector<Update> expected;
    };
    // A pan that begins late reports the pointer's current position, not the press, and the move
    // that begins it publishes no Executing. Both lists close with Possible because the recognizer
    // resets itself after Ended, which lets the next case reuse the same pan.
    const std::vector<Case> cases = {
        // No travel needed: the pan begins on the press itself.
        {0.f,
         {{GestureState::Began, {100, 200}},
          {GestureState::Executing, {110, 200}},
          {GestureState::Executing, {130, 190}},
          {GestureState::Ended, {130, 190}},
          {GestureState::Possible, {130, 190}}}},
        // 15 px: the first move (10 px) is not enough; the second (about 31 px) begins the pan.
        {15.f,
         {{GestureState::Began, {130, 190}},
          {GestureState::Ended, {130, 190}},
          {GestureState::Possible, {130, 190}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minimumTravel);
        updates.clear();
        pan->minimumTravel = c.minimumTravel;
        input.PointerDown(1, {100, 200});
        Frame();
        input.PointerMove(1, {110, 200});
        Frame();
        input.PointerMove(1, {130, 190});
        Frame();
        // Measured from the press even when the pan began later: (130, 190) - (100, 200) = (30,
        // -10) in both cases.
        EXPECT_EQ(pan->translation(), glm::vec2(30, -10));
        input.PointerUp(1, {130, 190});
        Frame();
        EXPECT_EQ(updates, c.expected);
        EXPECT_EQ(pan->state(), GestureState::Possible);
        EXPECT_FALSE(pan->tracking());
    }
}

TEST_F(InputTest, ReleaseBeforeMinimumTravelFailsWithoutBeginning) {
    pan->minimumTravel = 50.f;
    input.PointerDown(3, {10, 10});
    input.PointerMove(3, {40, 10});  // 30 px: short of 50
    input.PointerUp(3, {45, 10});
    Frame();
    // The release is 35 px from the press, still under 50, so the pan goes to Failed and resets
    // without a Began.
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].state, GestureState::Failed);
    EXPECT_EQ(updates[1].state, GestureState::Possible);

    // Exactly the minimum travel is enough.
    updates.clear();
    input.PointerDown(3, {10, 10});
    input.PointerMove(3, {60, 10});
    Frame();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0], (Update{GestureState::Began, {60, 10}}));
}

TEST_F(InputTest, PanFollowsItsFirstPointerOnly) {
    pan->minimumTravel = 0;
    input.PointerDown(1, {0, 0});
    input.PointerDown(2, {500, 500});  // a second finger: ignored while the first is tracked
    input.PointerMove(2, {600, 600});
    input.PointerMove(1, {5, 0});
    input.PointerUp(2, {600, 600});
    Frame();
    // Began from the first press and Executing from its move. The second finger's down, move and
    // up add nothing.
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1], (Update{GestureState::Executing, {5, 0}}));
    EXPECT_EQ(pan->pointerId(), 1);
    // A lost up (a new down of the same pointer) ends the old pan before the new press.
    input.PointerDown(1, {50, 50});
    Frame();
    // The second press adds three updates to the earlier two: Ended and Possible for the old pan,
    // then Began for the new one.
    ASSERT_EQ(updates.size(), 5u);
    EXPECT_EQ(updates[2].state, GestureState::Ended);
    EXPECT_EQ(updates[3].state, GestureState::Possible);
    EXPECT_EQ(updates[4], (Update{GestureState::Began, {50, 50}}));
}

TEST_F(InputTest, CancelAndDisableEndARecognisedPan) {
    pan->minimumTravel = 0;
    input.PointerDown(1, {0, 0});
    input.PointerCancel(1);
    Frame();
    ASSERT_EQ(updates.size(), 3u);
    // A cancelled pan that had already begun reports Ended, not Failed.
    EXPECT_EQ(updates[1].state, GestureState::Ended);

    updates.clear();
    input.PointerDown(1, {0, 0});
    Frame();
    pan->SetEnabled(false);
    // Checked without another Frame(): disabling publishes Ended and Possible at once, on top of
    // the Began.
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_EQ(updates[1].state, GestureState::Ended);
    input.PointerMove(1, {30, 0});
    input.PointerUp(1, {30, 0});
    Frame();
    EXPECT_EQ(updates.size(), 3u);  // a disabled recognizer hears nothing
}

TEST_F(InputTest, HostHoldsRecognizersWeakly) {
    auto other = std::make_shared<PanGestureRecognizer>();
    int otherUpdates = 0;
    other->onStateUpdated.AddListener([&](PanGestureRecognizer&) { ++otherUpdates; });
    other->minimumTravel = 0;
    GestureHost::Global().Add(other);
    GestureHost::Global().Add(other);  // once only
    // The fixture's pan and this one, although this one was added twice.
    EXPECT_EQ(GestureHost::Global().recognizerCount(), 2u);
    input.PointerDown(1, {0, 0});
    Frame();
    EXPECT_EQ(otherUpdates, 1);
    other.reset();  // its owner let go: it leaves the host
    EXPECT_EQ(GestureHost::Global().recognizerCount(), 1u);
    // Pointer 1 is still down when the other recognizer goes away, and its release must still
    // reach the remaining pan.
    input.PointerUp(1, {0, 0});
    Frame();
    EXPECT_EQ(updates.back().state, GestureState::Possible);
}

namespace {
// Polls keys and the pointer in Update, as game behaviours do.
class KeyProbe : public Behaviour {
  public:
    // One entry per Update call, empty when no key state was set, so the index is the frame
    // number.
    std::vector<std::string> seen;
    void Update() override {
        std::string s;
        // The three spellings differ on purpose: key names match whatever their case.
        if (Input::GetKeyDown("Space")) s += "down ";
        if (Input::GetKey("space")) s += "held ";
        if (Input::GetKeyUp("SPACE")) s += "up ";
        seen.push_back(s);
    }
};
}  // namespace

TEST_F(InputTest, KeysReadDownHeldUpAcrossFrames) {
    auto* probe = GameObject::Create("probe")->AddComponent<KeyProbe>();
    input.KeyDown("Space");
    Frame();
    input.KeyDown("Space");  // a repeat while held is no new press
    Frame();
    input.KeyUp("Space");
    Frame();
    // A frame without events, giving the empty entry that shows "up" lasts a single frame.
    Frame();
    // Pressed and released before one frame: held for that frame, released at the next.
    input.KeyPress("Space");
    Frame();
    Frame();
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"down held ", "held ", "up ", "", "down held ", "up "}));
}

TEST_F(InputTest, KeyEventWithoutNameIsDroppedWithALogLine) {
    LogCapture log;
    input.KeyDown("");
    // Rejected on arrival, before any frame runs.
    EXPECT_EQ(input.queuedCount(), 0u);
    EXPECT_EQ(log.Count("without a key name", LogLevel::Warning), 1);
}

TEST_F(InputTest, PointersAtPositionsThatAreNotNumbersAreDroppedWithOneLine) {
    LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad coordinate is enough to drop an event. Fifteen are dropped over the five frames, yet
    // the warning is logged once.
    for (int frame = 0; frame < 5; ++frame) {
        input.PointerDown(0, {nan, 100});
        input.PointerMove(0, {100, std::numeric_limits<float>::infinity()});
        input.PointerUp(0, {nan, nan});
        EXPECT_EQ(input.queuedCount(), 0u);
        Frame();
    }
    EXPECT_TRUE(updates.empty());
    EXPECT_EQ(log.Count("not a finite number", LogLevel::Warning), 1);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(InputTest, PrimaryPointerTracksMouseAndFirstFinger) {
    input.PointerMove(-1, {10, 20});  // the window's mouse hovering: position only, no gesture
    Frame();
    EXPECT_EQ(Input::mousePosition(), glm::vec2(10, 20));
    EXPECT_FALSE(Input::GetPointer());
    EXPECT_TRUE(updates.empty());

    input.PointerDown(5, {300, 400});
    input.PointerDown(6, {900, 900});  // not primary: the first finger is
    Frame();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointer());
    EXPECT_EQ(Input::mousePosition(), glm::vec2(300, 400));
    // Both fingers count as held, though only the first drives mousePosition.
    EXPECT_EQ(input.heldPointerCount(), 2u);
    // Finger 6 moves in the same frame as finger 5 lifts, and the position must still be the one
    // from finger 5's release.
    input.PointerMove(6, {950, 950});
    input.PointerUp(5, {310, 410});
    Frame();
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_FALSE(Input::GetPointer());
    EXPECT_EQ(Input::mousePosition(), glm::vec2(310, 410));
    // The mouse presses like any pointer.
    input.PointerUp(6, {950, 950});
    input.PointerDown(-1, {20, 30});
    Frame();
    EXPECT_TRUE(Input::GetPointer());
    EXPECT_EQ(Input::mousePosition(), glm::vec2(20, 30));
}
