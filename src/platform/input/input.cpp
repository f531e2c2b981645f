#include "platform/input/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/log.h"

namespace platform {
namespace {
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

const char* ToString(PointerPhase phase) {
    switch (phase) {
        case PointerPhase::Down:
            return "Down";
        case PointerPhase::Move:
            return "Move";
        case PointerPhase::Up:
            return "Up";
        case PointerPhase::Cancel:
            return "Cancel";
    }
    return "?";
}

Input::Input(Engine& engine) : _engine(engine) {
    _pauseListener = _engine.onApplicationPause.AddListener([this](bool paused) {
        if (paused) ReleaseAll();
    });
}
Input::~Input() {
    _engine.onApplicationPause.RemoveListener(_pauseListener);
}

void Input::ReleasePointers() {
    // In id order, so a replay cancels the same way each time.
    std::vector<int> held;
    for (auto& [id, h] : _held) held.push_back(id);
    std::sort(held.begin(), held.end());
    for (int id : held) Queue({PointerPhase::Cancel, id, _primaryPosition});
}

void Input::ReleaseAll() {
    ReleasePointers();
    std::vector<std::string> keys(_keysHeld.begin(), _keysHeld.end());
    std::sort(keys.begin(), keys.end());
    for (auto& k : keys) QueueKey(k, false);
}

void Input::Queue(const PointerEvent& e) {
    // A position that is not a number would spread through gestures and the UI, and log every frame.
    PLOG_FAIL_COND(!std::isfinite(e.position.x) || !std::isfinite(e.position.y), "input",
                   "input: pointer events at a position that is not a finite number are dropped");
    _pointerQueue.push_back(e);
}

void Input::PointerCancel(int pointerId) {
    Queue({PointerPhase::Cancel, pointerId, _primaryPosition});
}

void Input::Tap(glm::vec2 position, int pointerId) {
    PointerDown(pointerId, position);
    PointerUp(pointerId, position);
}

void Input::QueueKey(std::string_view name, bool down) {
    PLOG_FAIL_COND(name.empty(), "input", "input: a key event without a key name was dropped");
    _keyQueue.push_back({Lower(name), down});
}

void Input::KeyPress(std::string_view name) {
    // The release is held back by ApplyKeys, so the key reads as held for exactly the next frame.
    QueueKey(name, true);
    QueueKey(name, false);
}

void Input::AddReceiver(const std::shared_ptr<APointerReceiver>& receiver) {
    _receivers.push_back(receiver);
}

void Input::OnPhase(Phase, float) {
    ApplyKeys();
    _primaryPressed = _primaryReleased = false;
    // Events queued by the handlers of this frame's events wait for the next frame.
    size_t n = _pointerQueue.size();
    for (size_t i = 0; i < n && !_pointerQueue.empty(); ++i) {
        PointerEvent e = _pointerQueue.front();
        _pointerQueue.pop_front();
        Deliver(e);
    }
}

void Input::ApplyKeys() {
    _keysDown.clear();
    _keysUp.clear();
    std::unordered_set<std::string> pressedNow;
    while (!_keyQueue.empty()) {
        KeyEvent& k = _keyQueue.front();
        if (k.down) {
            // Repeats of a held key are not new presses.
            if (_keysHeld.insert(k.key).second) {
                _keysDown.insert(k.key);
                pressedNow.insert(k.key);
            }
        } else {
            // A release of a key pressed this very frame waits, so the press is seen held once.
            if (pressedNow.count(k.key)) break;
            if (_keysHeld.erase(k.key)) _keysUp.insert(k.key);
        }
        _keyQueue.pop_front();
    }
}

void Input::Deliver(const PointerEvent& in) {
    PointerEvent e = in;
    auto it = _held.find(e.pointerId);
    if (e.phase == PointerPhase::Down && it != _held.end()) {
        // A second down without an up: the source lost the up; end the old press first.
        PointerEvent cancel{PointerPhase::Cancel, e.pointerId, e.position};
        Deliver(cancel);
        it = _held.end();
    }
    bool isPrimary = (_hasPrimary && e.pointerId == _primaryId) ||
                     (_held.empty() && e.phase == PointerPhase::Down) ||
                     (_held.empty() && e.phase == PointerPhase::Move);
    if (isPrimary) {
        if (e.phase == PointerPhase::Down) {
            _primaryId = e.pointerId;
            _hasPrimary = true;
            _primaryPressed = true;
        }
        _primaryPosition = e.position;
    }

    if (e.phase == PointerPhase::Down) {
        Held h;
        for (auto& w : _receivers) {
            auto r = w.lock();
            if (r && r->TakePointer(e)) {
                h.receiver = r;
                h.taken = true;
                break;
            }
        }
        _held[e.pointerId] = h;
        if (!h.taken) _gestures.Dispatch(e);
        return;
    }
    if (it == _held.end()) return;  // a hover move or a stray up: nobody owns it
    Held h = it->second;
    if (e.phase != PointerPhase::Move) {
        _held.erase(it);
        if (_hasPrimary && e.pointerId == _primaryId) _primaryReleased = true;
    }
    if (h.taken) {
        if (auto r = h.receiver.lock()) r->OnTakenPointer(e);
    } else {
        _gestures.Dispatch(e);
    }
}

bool Input::IsKeyHeld(std::string_view name) const {
    return _keysHeld.count(Lower(name)) > 0;
}
bool Input::WasKeyPressed(std::string_view name) const {
    return _keysDown.count(Lower(name)) > 0;
}
bool Input::WasKeyReleased(std::string_view name) const {
    return _keysUp.count(Lower(name)) > 0;
}

bool Input::IsPointerTaken(int pointerId) const {
    auto it = _held.find(pointerId);
    return it != _held.end() && it->second.taken;
}

bool Input::GetKey(std::string_view name) {
    return Engine::current().System<Input>().IsKeyHeld(name);
}
bool Input::GetKeyDown(std::string_view name) {
    return Engine::current().System<Input>().WasKeyPressed(name);
}
bool Input::GetKeyUp(std::string_view name) {
    return Engine::current().System<Input>().WasKeyReleased(name);
}
glm::vec2 Input::mousePosition() {
    return Engine::current().System<Input>().primaryPosition();
}
bool Input::GetPointer() {
    return Engine::current().System<Input>().primaryHeld();
}
bool Input::GetPointerDown() {
    return Engine::current().System<Input>().primaryPressed();
}
bool Input::GetPointerUp() {
    return Engine::current().System<Input>().primaryReleased();
}

}  // namespace platform
