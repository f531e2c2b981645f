#pragma once
// Gesture recognizers fed by the pointers the UI did not take, and the global host they register with.
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/event.h"
#include "platform/input/pointer.h"

namespace platform {

// Possible: waiting for a pointer or for enough travel. Began: recognised. Executing: the pointer moved
// while recognised. Ended: the pointer was lifted (or cancelled) after recognition. Failed: lifted
// before recognition. After Ended and Failed the recognizer returns to Possible, which is published too.
enum class GestureState { Possible, Began, Executing, Ended, Failed };
const char* ToString(GestureState state);

class AGestureRecognizer {
  public:
    virtual ~AGestureRecognizer() = default;

    GestureState state() const { return _state; }
    // Where the gesture is, in screen pixels (y up).
    glm::vec2 focusPoint() const { return _focus; }

    // A disabled recognizer ignores pointers; disabling one mid-gesture ends or fails it.
    bool enabled() const { return _enabled; }
    void SetEnabled(bool value);

    // Pointers the UI did not take, in arrival order (the host calls it).
    virtual void OnPointer(const PointerEvent& e) = 0;
    // Back to Possible without publishing, forgetting any tracked pointer.
    virtual void Reset();

  protected:
    // Sets the state and publishes it (also when it is unchanged: Executing repeats).
    void SetState(GestureState s);
    virtual void Publish() = 0;
    // Ends a recognised gesture or fails a pending one, then returns to Possible.
    void Finish();

    glm::vec2 _focus{0};
    bool _tracking = false;

  private:
    GestureState _state = GestureState::Possible;
    bool _enabled = true;
};

// One-pointer pan: tracks the first free pointer that goes down and is recognised once it has travelled
// minimumTravel pixels from where it went down (at once when minimumTravel is 0). Further pointers
// are ignored while one is tracked.
class PanGestureRecognizer final : public AGestureRecognizer {
  public:
    // Pixels of travel from the press point before the pan begins; 0 begins it on the press.
    float minimumTravel = 10.f;

    // Published on every state change and on every move while recognised, in order.
    Event<PanGestureRecognizer&> onStateUpdated;

    glm::vec2 startPoint() const { return _start; }            // where the pointer went down
    glm::vec2 translation() const { return _focus - _start; }  // travel since then
    glm::vec2 deltaTranslation() const { return _delta; }      // travel since the previous update
    bool tracking() const { return _tracking; }
    int pointerId() const { return _pointer; }  // the tracked pointer, while tracking

    void OnPointer(const PointerEvent& e) override;

  private:
    void Publish() override { onStateUpdated.Invoke(*this); }
    glm::vec2 _start{0};
    glm::vec2 _delta{0};
    int _pointer = -1;
};

// The host that pointer events feed: every registered recognizer sees each pointer that reached it.
class GestureHost {
  public:
    // The current engine's host.
    static GestureHost& Global();

    // Held weakly: a recognizer lives as long as its owner keeps it, and leaves the host when it dies.
    void Add(const std::shared_ptr<AGestureRecognizer>& recognizer);
    void Remove(const AGestureRecognizer* recognizer);
    bool Contains(const AGestureRecognizer* recognizer) const;
    size_t recognizerCount() const;

    // Delivers one pointer event to every live recognizer in registration order (Input calls it).
    void Dispatch(const PointerEvent& e);

  private:
    std::vector<std::weak_ptr<AGestureRecognizer>> _recognizers;
};

}  // namespace platform
