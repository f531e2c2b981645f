#pragma once
// Pointer events: what a mouse, a touch screen or a script reports to the engine.
//
// Positions are screen pixels with the origin at the bottom-left corner of the screen, x growing to the
// right and y growing up (a window source flips the window system's top-left y). This is the frame of
// the UI canvas and of the gesture recognizers' focus points.
#include <glm/vec2.hpp>

namespace platform {

enum class PointerPhase { Down, Move, Up, Cancel };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    // One id per pointer while it is held: the window uses -1 for the mouse and 0, 1, ... for fingers;
    // scripted taps use kScriptPointerId.
    int pointerId = 0;
    glm::vec2 position{0};  // screen pixels, y up
};

// The pointer id used by scripted taps and clicks on named controls.
inline constexpr int kScriptPointerId = 1000;

const char* ToString(PointerPhase phase);

}  // namespace platform
