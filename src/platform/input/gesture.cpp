/*
 * Turns pointer events into gesture states and publishes each step to listeners.
 * GestureHost::Dispatch passes an event to the live recognizers, and
 * PanGestureRecognizer::OnPointer updates its positions before it calls SetState, so listeners
 * read current values. Finish closes a gesture by publishing its outcome and then Possible.
 */
#include "platform/input/gesture.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace platform {

const char* ToString(GestureState state) {
    switch (state) {
        case GestureState::Possible:
            return "Possible";
        case GestureState::Began:
            return "Began";
        case GestureState::Executing:
            return "Executing";
        case GestureState::Ended:
            return "Ended";
        case GestureState::Failed:
            return "Failed";
    }
    return "?";
}

void AGestureRecognizer::SetEnabled(bool value) {
    if (_enabled == value) return;
    // Runs before _enabled changes, so listeners told of the end still see enabled() as true.
    if (!value && _tracking) Finish();
    _enabled = value;
}

// Later moves of the forgotten pointer are ignored until a new Down starts tracking again.
void AGestureRecognizer::Reset() {
    _state = GestureState::Possible;
    _tracking = false;
}

void AGestureRecognizer::SetState(GestureState s) {
    _state = s;
    Publish();
}

void AGestureRecognizer::Finish() {
    bool recognised = _state == GestureState::Began || _state == GestureState::Executing;
    // Cleared before publishing, so a listener that disables the recognizer here does not enter
    // Finish a second time.
    _tracking = false;
    SetState(recognised ? GestureState::Ended : GestureState::Failed);
    // A listener may have reset or restarted the recognizer; only return to Possible from the end state.
    if (_state == GestureState::Ended || _state == GestureState::Failed) SetState(GestureState::Possible);
}

void PanGestureRecognizer::OnPointer(const PointerEvent& e) {
    if (!enabled()) return;
    if (e.phase == PointerPhase::Down) {
        if (_tracking) return;  // one pointer at a time
        _tracking = true;
        _pointer = e.pointerId;
        _start = _focus = e.position;
        _delta = {0, 0};
        if (minimumTravel <= 0.f) SetState(GestureState::Began);
        return;
    }
    if (!_tracking || e.pointerId != _pointer) return;
    switch (e.phase) {
        case PointerPhase::Move: {
            // The step must be taken before _focus is overwritten. With minimumTravel 10, a press
            // at x=0 and moves to 6 and 12 stay Possible at 6, then publish Began at 12 with a
            // delta of 6 and a translation of 12.
            _delta = e.position - _focus;
            _focus = e.position;
            if (state() == GestureState::Possible) {
                // Straight-line distance from the press, not path length, so jitter around the
                // start does not add up.
                if (glm::length(_focus - _start) >= minimumTravel) SetState(GestureState::Began);
            } else {
                SetState(GestureState::Executing);
            }
            break;
        }
        case PointerPhase::Up:
        case PointerPhase::Cancel:
            // The last position of an up counts (a source may report the lift elsewhere than the last move).
            if (e.phase == PointerPhase::Up) {
                _delta = e.position - _focus;
                _focus = e.position;
            }
            Finish();
            break;
        case PointerPhase::Down:
            break;
    }
}

GestureHost& GestureHost::Global() {
    return Engine::current().System<Input>().gestures();
}

void GestureHost::Add(const std::shared_ptr<AGestureRecognizer>& recognizer) {
    // A second entry would receive every event twice.
    if (!recognizer || Contains(recognizer.get())) return;
    _recognizers.push_back(recognizer);
}

void GestureHost::Remove(const AGestureRecognizer* recognizer) {
    std::erase_if(_recognizers, [&](const std::weak_ptr<AGestureRecognizer>& w) {
        auto p = w.lock();
        return !p || p.get() == recognizer;
    });
}

bool GestureHost::Contains(const AGestureRecognizer* recognizer) const {
    return std::any_of(_recognizers.begin(), _recognizers.end(),
                       [&](const auto& w) { return w.lock().get() == recognizer; });
}

size_t GestureHost::recognizerCount() const {
    // Expired entries stay in the list until the next Remove or Dispatch, so the size alone could
    // be too high.
    return size_t(
        std::count_if(_recognizers.begin(), _recognizers.end(), [](const auto& w) { return !w.expired(); }));
}

void GestureHost::Dispatch(const PointerEvent& e) {
    std::erase_if(_recognizers, [](const auto& w) { return w.expired(); });
    // A snapshot, held strongly: listeners may add recognizers or drop their owners while we deliver.
    std::vector<std::shared_ptr<AGestureRecognizer>> live;
    live.reserve(_recognizers.size());
    for (auto& w : _recognizers)
        if (auto p = w.lock()) live.push_back(std::move(p));
    // A recognizer added during delivery first sees the next event; one removed meanwhile still
    // gets this one.
    for (auto& r : live) r->OnPointer(e);
}

}  // namespace platform
