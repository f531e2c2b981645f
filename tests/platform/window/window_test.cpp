// The window's event pump: events are posted to SDL's queue as the platform would deliver them.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/window/window.h"

namespace platform {
namespace {

// Tests of the path from SDL's event queue to the window's listeners and the engine. Each test
// pushes hand-made SDL events, which have no effect until PumpEvents drains the queue. The window
// then publishes pointers and keys to the listeners that SetUp connects, and these append to the
// fixture's vectors in order of arrival. Pause and quit are seen through this component, which
// lives on a game object in the engine. Checks of the engine's Input run a Frame after the pump.
class AppEvents : public Behaviour {
  public:
    std::vector<bool> pauses;
    int quits = 0;
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    void OnApplicationQuit() override { ++quits; }
};

class WindowTest : public ::testing::Test {
  protected:
    // Unequal sides, so swapped axes or a y flipped by the wrong length would change the expected
    // positions.
    static constexpr int kWidth = 100, kHeight = 200;
    void SetUp() override {
        WindowSettings s;
        s.width = kWidth;
        s.height = kHeight;
        s.headless = true;
        // Capturing starts before Open, so the driver line logged while opening is counted.
        LogCapture log;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a window
        // that did not open.
        ASSERT_TRUE(window.Open(s));
        EXPECT_EQ(log.Count("video driver 'offscreen'", LogLevel::Info), 1);
        window.onPointer.AddListener([this](const PointerEvent& e) { pointers.push_back(e); });
        window.onKey.AddListener([this](const WindowKeyEvent& e) { keys.push_back(e); });
        events = GameObject::Create("Events")->AddComponent<AppEvents>();
    }

    // Takes SDL's normalised touch coordinates, 0 to 1 from the top-left corner, not pixels.
    // SDL_PushEvent copies the event into the queue, so a local is enough.
    static void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    // Unlike Finger, x and y are window pixels from the top-left. Passing SDL_TOUCH_MOUSEID as
    // which marks the event as one SDL derived from a touch.
    static void MouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    static void MouseMove(int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    // Zero initialisation leaves key.repeat at 0, so a key down posted here counts as a fresh
    // press.
    static void Key(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    static void WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }

    // Must stay declared before window, which is constructed from it; destruction runs in reverse,
    // so the window goes first.
    Engine engine;
    Window window{engine};
    std::vector<PointerEvent> pointers;
    std::vector<WindowKeyEvent> keys;
    AppEvents* events = nullptr;
};

using Phase = PointerPhase;

TEST_F(WindowTest, OpensOffscreenWithAGles3Context) {
    EXPECT_TRUE(window.offscreen());
    EXPECT_EQ(window.videoDriver(), "offscreen");
    EXPECT_EQ(window.pixelWidth(), kWidth);
    EXPECT_EQ(window.pixelHeight(), kHeight);
    EXPECT_EQ(engine.screenWidth(), kWidth);
    EXPECT_EQ(engine.screenHeight(), kHeight);
}

TEST_F(WindowTest, FingersArriveOnceEachInPixelsFromTheBottomLeft) {
    // x scales by the width and y is flipped: 0.25 * 100 = 25 and (1 - 0.25) * 200 = 150.
    Finger(SDL_FINGERDOWN, 77, 0.25f, 0.25f);
    MouseButton(SDL_MOUSEBUTTONDOWN, 25, 50, SDL_TOUCH_MOUSEID);  // SDL's echo of the same finger
    Finger(SDL_FINGERDOWN, 78, 0.5f, 0.5f);
    Finger(SDL_FINGERMOTION, 77, 0.5f, 0.1f);
    MouseMove(50, 20, SDL_TOUCH_MOUSEID);
    Finger(SDL_FINGERUP, 77, 0.5f, 0.1f);
    MouseButton(SDL_MOUSEBUTTONUP, 50, 20, SDL_TOUCH_MOUSEID);
    // Finger 77 held id 0 and has lifted, while 78 still holds id 1, so 79 gets 0. Its (1, 1) is
    // the bottom-right corner, which becomes (100, 0).
    Finger(SDL_FINGERDOWN, 79, 1.f, 1.f);  // takes the freed id
    Finger(SDL_FINGERUP, 78, 0.5f, 0.5f);
    Finger(SDL_FINGERMOTION, 99, 0.5f, 0.5f);  // never landed: ignored
    window.PumpEvents();

    struct Expected {
        Phase phase;
        int id;
        float x, y;
    };
    const Expected expected[] = {
        {Phase::Down, 0, 25, 150}, {Phase::Down, 1, 50, 100}, {Phase::Move, 0, 50, 180},
        {Phase::Up, 0, 50, 180},   {Phase::Down, 0, 100, 0},  {Phase::Up, 1, 50, 100},
    };
    // Fatal on a mismatch, because the loop below indexes expected by the number of pointers
    // received.
    ASSERT_EQ(pointers.size(), std::size(expected));
    for (size_t i = 0; i < pointers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pointers[i].phase, expected[i].phase);
        EXPECT_EQ(pointers[i].pointerId, expected[i].id);
        EXPECT_FLOAT_EQ(pointers[i].position.x, expected[i].x);
        EXPECT_FLOAT_EQ(pointers[i].position.y, expected[i].y);
    }
}

TEST_F(WindowTest, TheMouseIsAPointerWhileItsLeftButtonIsHeld) {
    MouseMove(5, 5);  // hovering: not a pointer
    MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20, 0, SDL_BUTTON_RIGHT);
    // Of the six events posted, only this press, the move after it and the release come through.
    MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20);
    MouseMove(30, 40);
    MouseButton(SDL_MOUSEBUTTONUP, 30, 40);
    MouseMove(35, 45);
    window.PumpEvents();
    ASSERT_EQ(pointers.size(), 3u);
    EXPECT_EQ(pointers[0].phase, Phase::Down);
    // The mouse's id is negative, so it cannot collide with finger ids, which count from 0.
    EXPECT_EQ(pointers[0].pointerId, -1);
    EXPECT_FLOAT_EQ(pointers[0].position.x, 10);
    EXPECT_FLOAT_EQ(pointers[0].position.y, kHeight - 20);
    EXPECT_EQ(pointers[1].phase, Phase::Move);
    EXPECT_FLOAT_EQ(pointers[1].position.y, kHeight - 40);
    EXPECT_EQ(pointers[2].phase, Phase::Up);
}

TEST_F(WindowTest, PointersAndKeysReachTheEnginesInput) {
    Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    Key(SDL_KEYDOWN, SDLK_SPACE);
    window.PumpEvents();
    // The frame comes after the pump so that Input shows the new state, including the press that
    // WasKeyPressed reports for one frame.
    engine.Frame(1.f / 60.f);
    Input& input = engine.System<Input>();
    EXPECT_TRUE(input.IsPointerHeld(0));
    EXPECT_EQ(input.primaryPosition(), glm::vec2(50, 150));
    EXPECT_TRUE(input.WasKeyPressed("Space"));
    // A key's auto-repeat is not another press.
    SDL_Event repeat{};
    repeat.type = SDL_KEYDOWN;
    repeat.key.keysym.sym = SDLK_SPACE;
    repeat.key.repeat = 1;
    SDL_PushEvent(&repeat);
    Finger(SDL_FINGERUP, 7, 0.5f, 0.25f);
    window.PumpEvents();
    engine.Frame(1.f / 60.f);
    EXPECT_FALSE(input.IsPointerHeld(0));
    // No key up was posted, so the key is still held although its press belongs to the earlier
    // frame.
    EXPECT_TRUE(input.IsKeyHeld("Space"));
    EXPECT_FALSE(input.WasKeyPressed("Space"));
}

TEST_F(WindowTest, KeysByName) {
    // On a phone the back key reaches the game only while SDL traps it.
    EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, SDL_FALSE));
    // Two key codes share the last name: the phone's back key arrives as Escape.
    const std::pair<SDL_Keycode, const char*> cases[] = {
        {SDLK_SPACE, "Space"}, {SDLK_LEFT, "Left"}, {SDLK_RIGHT, "Right"},   {SDLK_UP, "Up"},
        {SDLK_DOWN, "Down"},   {SDLK_a, "A"},       {SDLK_w, "W"},           {SDLK_s, "S"},
        {SDLK_d, "D"},         {SDLK_c, "C"},       {SDLK_ESCAPE, "Escape"}, {SDLK_AC_BACK, "Escape"},
    };
    for (auto [code, name] : cases) {
        SCOPED_TRACE(name);
        // Emptied for each key, so the size of 2 below means exactly one down and one up.
        keys.clear();
        Key(SDL_KEYDOWN, code);
        // Down and up are pumped separately; in a single pump the held state between them could
        // not be observed.
        window.PumpEvents();
        EXPECT_TRUE(window.IsKeyDown(name));
        Key(SDL_KEYUP, code);
        window.PumpEvents();
        EXPECT_FALSE(window.IsKeyDown(name));
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0].name, name);
        EXPECT_TRUE(keys[0].down);
        EXPECT_FALSE(keys[1].down);
    }
}

TEST_F(WindowTest, LosingFocusOrMinimisingPausesOnceUntilBothAreBack) {
    engine.Frame(1.f / 60.f);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // A second reason to pause while already paused adds no second notification.
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    window.PumpEvents();
    EXPECT_EQ(events->pauses, std::vector<bool>{true});
    EXPECT_TRUE(engine.isPaused());
    WindowEvent(SDL_WINDOWEVENT_RESTORED);  // shown again but not focused yet
    window.PumpEvents();
    EXPECT_EQ(events->pauses, std::vector<bool>{true});
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    window.PumpEvents();
    EXPECT_EQ(events->pauses, (std::vector<bool>{true, false}));
    EXPECT_FALSE(engine.isPaused());
    // Focus is kept here, so minimising alone pauses. Both changes are in one pump and are still
    // reported as a pause and a resume, not cancelled out.
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    window.PumpEvents();
    EXPECT_EQ(events->pauses, (std::vector<bool>{true, false, true, false}));
}

TEST_F(WindowTest, LosingFocusCancelsHeldPointers) {
    Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
    MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    window.PumpEvents();
    ASSERT_EQ(pointers.size(), 4u);
    // Entries 0 and 1 are the two presses. The cancels follow with the mouse first, then the
    // finger, although the finger landed first.
    EXPECT_EQ(pointers[2].phase, Phase::Cancel);
    EXPECT_EQ(pointers[2].pointerId, -1);
    EXPECT_EQ(pointers[3].phase, Phase::Cancel);
    EXPECT_EQ(pointers[3].pointerId, 0);
    engine.Frame(1.f / 60.f);
    EXPECT_EQ(engine.System<Input>().heldPointerCount(), 0u);
    // The release that follows elsewhere is not a second end.
    Finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    MouseButton(SDL_MOUSEBUTTONUP, 10, 10);
    window.PumpEvents();
    EXPECT_EQ(pointers.size(), 4u);
}

TEST_F(WindowTest, ClosingQuits) {
    engine.Frame(1.f / 60.f);
    // SDL sends both a close event and SDL_QUIT when the last window is closed; together they must
    // notify the components once.
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    window.PumpEvents();
    EXPECT_EQ(events->quits, 1);
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(WindowTest, ResizingSetsTheScreenSize) {
    int seen = 0;
    engine.onScreenResize.AddListener([&](int, int) { ++seen; });
    // Reaches SDL's own window through the GL context that is current on this thread.
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    ASSERT_NE(w, nullptr);
    // SDL queues the size events itself, so none is posted by hand. However many it sends,
    // onScreenResize must fire once.
    SDL_SetWindowSize(w, 300, 400);
    window.PumpEvents();
    EXPECT_EQ(window.pixelWidth(), 300);
    EXPECT_EQ(engine.screenWidth(), 300);
    EXPECT_EQ(engine.screenHeight(), 400);
    EXPECT_EQ(seen, 1);
    // Pointer coordinates follow the new size.
    Finger(SDL_FINGERDOWN, 5, 0.5f, 0.f);
    window.PumpEvents();
    ASSERT_EQ(pointers.size(), 1u);
    // Half of the new width, 0.5 * 300; y = 0 is the top edge, so it maps to the full new height
    // of 400.
    EXPECT_FLOAT_EQ(pointers[0].position.x, 150);
    EXPECT_FLOAT_EQ(pointers[0].position.y, 400);
}

}  // namespace
}  // namespace platform
