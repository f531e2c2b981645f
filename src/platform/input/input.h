#pragma once
// Input: the engine system that turns queued pointer and key events into UI presses, gestures and the
// key and pointer state that behaviours poll.
//
// Sources (the window, the script runner, tests) queue events at any time; the Input phase at the start
// of the next frame delivers them in arrival order. A pointer that goes down on an interactable UI
// control is taken by the UI (a pointer receiver), and its moves and its up follow it there; every other
// pointer goes to the gesture host. Positions are screen pixels, y up (see pointer.h).
//
// Key names are the window system's names ("Space", "Left", "A", "Escape", "Return"), compared without
// regard to case. A key pressed and released within one frame reads as held for that frame: its release
// waits for the next frame so GetKey sees it once.
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/gesture.h"
#include "platform/input/pointer.h"

namespace platform {

// Something that may take a pointer when it goes down (the UI does for presses on its controls).
class APointerReceiver {
  public:
    virtual ~APointerReceiver() = default;
    // Offered every pointer down first; true takes the pointer until its up or cancel.
    virtual bool TakePointer(const PointerEvent& down) = 0;
    // The taken pointer's moves, up or cancel.
    virtual void OnTakenPointer(const PointerEvent& e) = 0;
};

class Input final : public ISystem {
  public:
    explicit Input(Engine& engine);
    ~Input() override;
    unsigned phases() const override { return unsigned(Phase::Input); }
    int order() const override { return -100; }
    void OnPhase(Phase phase, float dt) override;

    // Feeding, from any source; delivered at the next Input phase.
    void Queue(const PointerEvent& e);
    void PointerDown(int pointerId, glm::vec2 position) { Queue({PointerPhase::Down, pointerId, position}); }
    void PointerMove(int pointerId, glm::vec2 position) { Queue({PointerPhase::Move, pointerId, position}); }
    void PointerUp(int pointerId, glm::vec2 position) { Queue({PointerPhase::Up, pointerId, position}); }
    void PointerCancel(int pointerId);
    void Tap(glm::vec2 position, int pointerId = kScriptPointerId);  // down then up at one point
    void QueueKey(std::string_view name, bool down);
    void KeyDown(std::string_view name) { QueueKey(name, true); }
    void KeyUp(std::string_view name) { QueueKey(name, false); }
    // Presses a key for one frame (down now, up at the next frame).
    void KeyPress(std::string_view name);
    size_t queuedCount() const { return _pointerQueue.size() + _keyQueue.size(); }
    // Ends every held pointer (a cancel) and releases every held key at the next frame. The engine's
    // pause calls it: lifts and releases happen elsewhere while the app is in the background, so
    // nothing stays pressed on the way back.
    void ReleaseAll();
    // Ends every held pointer (a cancel) at the next frame, keys left alone: a screen that changes under
    // a finger (a level's start, a crash) takes no further part in that press.
    void ReleasePointers();

    // Pointer receivers are held weakly and asked in the order they were added.
    void AddReceiver(const std::shared_ptr<APointerReceiver>& receiver);

    GestureHost& gestures() { return _gestures; }

    // State of this frame.
    bool IsKeyHeld(std::string_view name) const;
    bool WasKeyPressed(std::string_view name) const;   // went down this frame
    bool WasKeyReleased(std::string_view name) const;  // went up this frame
    // The primary pointer: the mouse, or the first finger down while none was held.
    glm::vec2 primaryPosition() const { return _primaryPosition; }
    bool primaryHeld() const { return _hasPrimary && _held.count(_primaryId) > 0; }
    bool primaryPressed() const { return _primaryPressed; }
    bool primaryReleased() const { return _primaryReleased; }
    bool IsPointerHeld(int pointerId) const { return _held.count(pointerId) > 0; }
    size_t heldPointerCount() const { return _held.size(); }
    // Whether a held pointer belongs to a receiver (the UI) rather than to the gestures.
    bool IsPointerTaken(int pointerId) const;

    // Shorthands on the current engine's input, for behaviours.
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);
    static glm::vec2 mousePosition();
    static bool GetPointer();      // the primary pointer is held
    static bool GetPointerDown();  // it went down this frame
    static bool GetPointerUp();    // it went up this frame

  private:
    struct KeyEvent {
        std::string key;  // lower case
        bool down;
    };
    void Deliver(const PointerEvent& e);
    void ApplyKeys();

    Engine& _engine;
    int _pauseListener = 0;
    GestureHost _gestures;
    std::vector<std::weak_ptr<APointerReceiver>> _receivers;
    std::deque<PointerEvent> _pointerQueue;
    std::deque<KeyEvent> _keyQueue;
    std::unordered_set<std::string> _keysHeld, _keysDown, _keysUp;
    struct Held {
        std::weak_ptr<APointerReceiver> receiver;
        bool taken = false;  // false: the pointer belongs to the gestures
    };
    std::unordered_map<int, Held> _held;
    bool _hasPrimary = false;
    int _primaryId = 0;
    glm::vec2 _primaryPosition{0};
    bool _primaryPressed = false, _primaryReleased = false;
};

}  // namespace platform
